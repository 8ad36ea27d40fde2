// The environment the web processes inherit: the media source's folder and protocol, and the malloc
// setting that gives frame buffers back, each added to what the user set rather than replacing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gtk_shell/media_environment.hpp"

namespace parvel::gtk {
namespace {

// Returns "<unset>" for a missing variable, so an unset variable and one set to an empty string
// compare differently in the checks below.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "<unset>" : value;
}

// A null value means the user never set the variable; setenv overwrites, so a case's value always
// replaces whatever an earlier case or test left behind.
void set_or_unset(const char* name, const char* value) {
    if (value == nullptr) ::unsetenv(name);
    else ::setenv(name, value, 1);
}

// The user's "http" is kept first and the asset protocol is appended after a comma; the folder
// passed in becomes PARVEL_ASSET_ROOT.
TEST(MediaEnvironment, AddsTheMediaSourceToTheListsTheUserSet) {
    ::setenv("WEBKIT_GST_ALLOWED_URI_PROTOCOLS", "http", 1);
    prepare_media_environment(std::filesystem::path("/data"));
    EXPECT_EQ(env("WEBKIT_GST_ALLOWED_URI_PROTOCOLS"), "http,asset");
    EXPECT_EQ(env("PARVEL_ASSET_ROOT"), "/data");
}

// The user's tunables pass as they are; the application's threshold joins them only where the user
// chose none.
TEST(MediaEnvironment, KeepsTheUsersTunablesAndAddsTheThresholdOnlyWhereTheUserSetNone) {
    // A null field stands for an unset variable, both as input and as expected result.
    struct Case {
        const char* tunables;
        const char* threshold_variable;
        const char* expected_threshold_variable;
    };
    // The threshold is added when GLIBC_TUNABLES is unset, empty or names only other tunables. It
    // is left out when the list already names glibc.malloc.mmap_threshold in any position. A value
    // the user put in kMallocThresholdVariable is kept over kWebProcessMallocThreshold.
    const Case cases[] = {
        {nullptr, nullptr, kWebProcessMallocThreshold},
        {"", nullptr, kWebProcessMallocThreshold},
        {"glibc.malloc.arena_max=2", nullptr, kWebProcessMallocThreshold},
        {"glibc.malloc.mmap_max=0:glibc.malloc.arena_max=2", nullptr, kWebProcessMallocThreshold},
        {"glibc.malloc.mmap_threshold=65536", nullptr, nullptr},
        {"glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=65536", nullptr, nullptr},
        {"glibc.malloc.arena_max=2", "65536", "65536"},
    };
    // The cases share one process environment, so each one sets both variables first and nothing
    // carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("GLIBC_TUNABLES ") + (c.tunables ? c.tunables : "<unset>") + ", " + kMallocThresholdVariable + " " +
                     (c.threshold_variable ? c.threshold_variable : "<unset>"));
        set_or_unset("GLIBC_TUNABLES", c.tunables);
        set_or_unset(kMallocThresholdVariable, c.threshold_variable);
        prepare_media_environment(std::filesystem::path("/data"));
        // GLIBC_TUNABLES itself is never rewritten, and an unset one stays unset.
        EXPECT_EQ(env("GLIBC_TUNABLES"), c.tunables ? c.tunables : "<unset>");
        EXPECT_EQ(env(kMallocThresholdVariable), c.expected_threshold_variable ? c.expected_threshold_variable : "<unset>");
    }
}

// Only a whole "name=" item counts, even with an empty value. A bare name, a longer name, a
// prefixed name and empty items between "::" never match.
TEST(MediaEnvironment, TellsWhetherAListSetsATunable) {
    struct Case {
        const char* tunables;
        bool sets;
    };
    const Case cases[] = {
        {"", false},
        {"glibc.malloc.mmap_threshold=65536", true},
        {"glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=0", true},
        {"glibc.malloc.mmap_threshold=65536:glibc.malloc.arena_max=2", true},
        {"glibc.malloc.mmap_threshold=", true},
        {"glibc.malloc.mmap_threshold", false},
        {"glibc.malloc.mmap_threshold_extra=1", false},
        {"x.glibc.malloc.mmap_threshold=1", false},
        {"glibc.malloc.arena_max=2::", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tunables);
        EXPECT_EQ(sets_tunable(c.tunables, kMallocThresholdTunable), c.sets);
    }
}

}  // namespace
}  // namespace parvel::gtk
