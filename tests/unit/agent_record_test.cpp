/*
 * Tests where the agent's files lie, how the record of the current installation is read, and how
 * it is written. The paths are computed under the data folder's "agent" folder without creating
 * anything, and only ensure_agent_home makes the home folder. read_current yields an installation
 * only for a strict JSON object whose named folder holds a file with the executable's name.
 * write_current replaces the record through a temporary name, and on failure removes it. Each test
 * gets a fresh shell fixture and paths computed once from it.
 */
#include <gtest/gtest.h>

#include "agent/agent.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

class AgentRecordTest : public ::testing::Test {
  protected:
    // The fixture is declared before paths, so it is built first and its data folder resolves; the
    // result is dereferenced unchecked.
    AgentRecordTest() : paths(*agent_paths(fixture.shell)) {}

    void install_executable(const std::string& dir) {
        // The reading tests look only at whether this file exists; its content is irrelevant.
        test::write_file(paths.root / dir / agent_exe_name(), "#!/bin/sh\n");
    }

    test::ShellFixture fixture;
    AgentPaths paths;
};

TEST_F(AgentRecordTest, PathsLieInTheAgentFolderOfTheDataFolder) {
    const fs::path root = fixture.data_dir() / "agent";
    EXPECT_EQ(paths.root, root);
    EXPECT_EQ(paths.home, root / "home");
    EXPECT_EQ(paths.current, root / "current.json");
    EXPECT_FALSE(fs::exists(root));  // computing creates nothing

    // Creates the home folder together with the agent folder above it.
    ensure_agent_home(fixture.shell);
    EXPECT_TRUE(fs::is_directory(paths.home));
}

TEST_F(AgentRecordTest, AnUnresolvedDataFolderIsAnErrorForThePathsOnly) {
    // Data folder lookup now fails with this reason.
    fixture.shell.set_app_data_dir(std::nullopt, "no home folder");
    auto failed = agent_paths(fixture.shell);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "取数据目录失败: no home folder");
    ensure_agent_home(fixture.shell);  // drops the error
}

// Accepted are surrounding whitespace, extra members, any member order and a timestamp up to
// 2^64-1. Refused are empty text, trailing text or a second value, a negative, fractional, quoted
// or overflowing timestamp, a missing member, wrong types, a duplicate key, an array, an invalid
// UTF-8 byte, and a folder that does not exist.
TEST_F(AgentRecordTest, ReadsOnlyAStrictRecordWhoseExecutableExists) {
    install_executable("app-1.0");
    struct Case {
        std::string text;
        bool installed;
    } cases[] = {
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":5})", true},
        {" \n\t{\"version\":\"1.0\",\"dir\":\"app-1.0\",\"installed_at_ms\":5}\r\n ", true},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":5,"extra":[1]})", true},
        {R"({"installed_at_ms":18446744073709551615,"dir":"app-1.0","version":"1.0"})", true},
        {"", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":5} x)", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":5}{})", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":-1})", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":1.5})", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":"5"})", false},
        {R"({"version":"1.0","dir":"app-1.0","installed_at_ms":18446744073709551616})", false},
        {R"({"version":"1.0","dir":"app-1.0"})", false},
        {R"({"version":1,"dir":"app-1.0","installed_at_ms":5})", false},
        {R"({"version":"1.0","dir":null,"installed_at_ms":5})", false},
        {R"({"version":"1.0","version":"2.0","dir":"app-1.0","installed_at_ms":5})", false},
        {R"(["1.0","app-1.0",5])", false},
        {"{\"version\":\"1.0\xff\",\"dir\":\"app-1.0\",\"installed_at_ms\":5}", false},
        {R"({"version":"1.0","dir":"app-2.0","installed_at_ms":5})", false},  // no such folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case overwrites the same record, while the executable installed above stays in
        // place.
        test::write_file(paths.current, c.text);
        const auto installed = read_current(paths);
        EXPECT_EQ(installed.has_value(), c.installed);
        if (installed) {
            EXPECT_EQ(installed->record.version, "1.0");
            EXPECT_EQ(installed->executable, paths.root / "app-1.0" / agent_exe_name());
        }
    }
}

TEST_F(AgentRecordTest, AFolderNamedLikeTheExecutableIsNoInstallation) {
    // A folder with the executable's name is not taken as an installation.
    fs::create_directories(paths.root / "app-1.0" / agent_exe_name());
    test::write_file(paths.current, R"({"version":"1.0","dir":"app-1.0","installed_at_ms":5})");
    EXPECT_FALSE(read_current(paths));
}

TEST_F(AgentRecordTest, WritesACompactRecordInOneStep) {
    install_executable("app-1.2-beta");
    fs::create_directories(paths.root);
    // An existing record shows that writing replaces it rather than failing.
    test::write_file(paths.current, "old record");
    // The version keeps its space; the folder name is stored separately as given.
    const Current record{"1.2 beta", "app-1.2-beta", 1700000000123};
    ASSERT_EQ(write_current(paths, record), std::nullopt);
    EXPECT_EQ(test::read_file(paths.current),
              R"({"version":"1.2 beta","dir":"app-1.2-beta","installed_at_ms":1700000000123})");
    auto read = read_current(paths);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.version, "1.2 beta");
    EXPECT_EQ(read->record.installed_at_ms, 1700000000123u);
    // Nothing of the temporary name remains.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(paths.root)) ++entries;
    // Exactly two entries means the temporary file was moved into place and no copy of it remains.
    EXPECT_EQ(entries, 2u);  // current.json and app-1.2-beta
}

TEST_F(AgentRecordTest, AFailedRecordWriteLeavesNoTemporaryFile) {
    // A folder in the record's place cannot be replaced by a file.
    test::write_file(paths.current / "keep", "x");
    const auto failed = write_current(paths, Current{"1.0", "app-1.0", 1});
    ASSERT_TRUE(failed.has_value());
    // The error text carries the operating system's error.
    EXPECT_NE(failed->find("os error"), std::string::npos) << *failed;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(paths.root)) ++entries;
    // The one entry left is the current.json folder itself.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace parvel
