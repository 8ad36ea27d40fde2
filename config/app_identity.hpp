#pragma once
// The application's fixed identity.
namespace parvel {

inline constexpr const char* kProductName = "parvel2";
inline constexpr const char* kAppVersion = "0.0.1";
// Names the data folder under the user's application-data root.
inline constexpr const char* kAppIdentifier = "com.norvane.parvel2";

}  // namespace parvel
