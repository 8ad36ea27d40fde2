#pragma once
// The name under which the update manifest lists the package for this platform.
namespace parvel::platform {

#if defined(__linux__) && defined(__x86_64__)
inline constexpr const char* kUpdateTarget = "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
inline constexpr const char* kUpdateTarget = "linux-aarch64";
#else
#error "no update target for this platform"
#endif

}  // namespace parvel::platform
