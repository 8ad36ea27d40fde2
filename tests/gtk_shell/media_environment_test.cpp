// The environment the web processes inherit: the media source's folder and protocol, and the malloc
// setting that gives frame buffers back, each added to what the user set rather than replacing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gtk_shell/media_environment.hpp"

namespace parvel::gtk {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "<unset>" : value;
}

TEST(MediaEnvironment, AddsToTheListsTheUserSetAndLetsTheUsersOwnTunableWin) {
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=65536", 1);
    ::setenv("WEBKIT_GST_ALLOWED_URI_PROTOCOLS", "http", 1);
    prepare_media_environment(std::filesystem::path("/data"));
    EXPECT_EQ(env("GLIBC_TUNABLES"), std::string(kWebProcessMalloc) + ":glibc.malloc.mmap_threshold=65536");
    EXPECT_EQ(env("WEBKIT_GST_ALLOWED_URI_PROTOCOLS"), "http,asset");
    EXPECT_EQ(env("PARVEL_ASSET_ROOT"), "/data");
}

TEST(MediaEnvironment, SetsTheMallocTunableWhereTheUserSetNone) {
    ::unsetenv("GLIBC_TUNABLES");
    prepare_media_environment(std::filesystem::path("/data"));
    EXPECT_EQ(env("GLIBC_TUNABLES"), kWebProcessMalloc);
}

}  // namespace
}  // namespace parvel::gtk
