/*
 * Tests the activation step of installing the agent. A zip package is written into the agent root
 * under a temporary name, and activate_agent_package extracts it into a staging folder. The folder
 * holding the agent executable becomes the version folder, and current.json records the install.
 * The cases check that crafted paths, forged CRCs or sizes and unknown methods are refused, and
 * that links are skipped and modes masked. They also check progress events per entry, and that
 * after a refusal nothing of the failed attempt remains in or above the root.
 */
#include "agent/agent_activate.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "agent/agent_install.hpp"
#include "agent/agent.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "support/zip_writer.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using test::ZipEntrySetup;

// The executable name placed in the packages and expected in the version folder.
const std::string kExe = agent_exe_name();

// Runs the activation half of an installation on a package written to the agent root.
class AgentActivateTest : public ::testing::Test {
  protected:
    // paths comes from the fixture's shell, which works because fixture is declared before paths
    // and members are initialised in declaration order. Before activation only home exists, which
    // is why refusals expect the root to hold just home.
    AgentActivateTest() : paths(*agent_paths(fixture.shell)) { fs::create_directories(paths.home); }

    // Empty on success, else the failure message.
    std::string activate(const std::string& zip_bytes, const std::string& version = "1.0") {
        // Kept for version_dir(), which names the version folder after this id.
        version_id = agent_version_id(version);
        package = paths.root / ("agent-" + version_id + ".zip.tmp-1-2");
        // Both names follow temporary patterns; a successful activation leaves neither in the
        // root.
        staging = paths.root / "staging-1-2";
        test::write_file(package, zip_bytes);
        try {
            activate_agent_package(
                ActivationInput{fixture.shell, paths, version, version_id, package, staging});
            return "";
        } catch (const CommandError& e) {
            return e.what();
        }
    }

    std::string activate(const std::vector<ZipEntrySetup>& entries,
                         const std::string& version = "1.0") {
        return activate(test::make_zip(entries), version);
    }

    fs::path version_dir() const { return paths.root / ("app-" + version_id); }

    // Only top-level names are listed, and the set makes their order irrelevant.
    std::set<std::string> root_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(paths.root)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::vector<std::pair<std::string, int>> progress() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& event : fixture.shell.events()) {
            // Each shell event must be a progress broadcast to all targets; the list keeps phase
            // and percent in sending order.
            EXPECT_EQ(event.target, "*");
            EXPECT_EQ(event.name, "parvel-agent-progress");
            out.emplace_back(event.payload["phase"], event.payload["percent"]);
        }
        return out;
    }

    test::ShellFixture fixture;
    AgentPaths paths;
    std::string version_id;
    fs::path package;
    fs::path staging;
};

// E.g. nested(2) gives "d1/d2/" followed by the executable name, that is, the executable two
// folders down.
std::string nested(int depth) {
    std::string path;
    for (int i = 1; i <= depth; ++i) path += "d" + std::to_string(i) + "/";
    return path + kExe;
}

const std::string kMissingExe = "解压产物里找不到 " + kExe + "(包不完整?)";

TEST_F(AgentActivateTest, RefusesCraftedPackagesAndLeavesNothingBehind) {
    // Forged entries: a wrong CRC; a deflated entry declaring 3 bytes though its content has 12;
    // and method number 6, which is neither stored nor deflated.
    ZipEntrySetup bad_crc = test::zip_file(kExe, "agent");
    bad_crc.crc = 1;
    ZipEntrySetup oversized = test::zip_file(kExe, "agent binary");
    oversized.method = ZipEntrySetup::Method::Deflated;
    oversized.size = 3;
    ZipEntrySetup odd_method = test::zip_file("x", "data");
    odd_method.method_code = 6;

    struct Case {
        std::string label;
        std::vector<ZipEntrySetup> entries;
        std::string error;  // whole message, or a prefix ending in ": "
    } cases[] = {
        {"climbs out",
         {test::zip_file("../evil", "x"), test::zip_file(kExe, "a")},
         "zip 里有非法路径条目(../evil)"},
        {"climbs out with backslashes",
         {test::zip_file("..\\..\\evil", "x")},
         "zip 里有非法路径条目(..\\..\\evil)"},
        {"climbs out after a folder",
         {test::zip_file("bin/../../evil", "x")},
         "zip 里有非法路径条目(bin/../../evil)"},
        {"climbs out under a drive",
         {test::zip_file("C:\\..\\evil", "x")},
         "zip 里有非法路径条目(C:\\..\\evil)"},
        {"reserved device name", {test::zip_file("bin/CON", "x")}, "zip 里有非法路径条目(bin/CON)"},
        {"colon in a name", {test::zip_file("bin/a:b", "x")}, "zip 里有非法路径条目(bin/a:b)"},
        {"CRC mismatch", {bad_crc}, "解压写入失败: "},
        {"longer than declared", {oversized}, "解压写入失败: "},
        {"unsupported method", {test::zip_file(kExe, "a"), odd_method}, "zip 条目 1 读取失败: "},
        {"link is no executable", {test::zip_symlink(kExe, "/bin/sh")}, kMissingExe},
        {"executable five levels down", {test::zip_file(nested(5), "a")}, kMissingExe},
        {"letter case differs", {test::zip_file("Parvel-Agent", "a")}, kMissingExe},
        {"no entries", {}, kMissingExe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string error = activate(c.entries);
        // A message ending in ": " is a prefix whose rest comes from the failing layer, so only
        // its start, and that some detail follows it, are checked.
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(error.starts_with(c.error)) << error;
            EXPECT_GT(error.size(), c.error.size()) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
        // Whatever the failure, package, staging and extracted files are gone, and nothing was
        // written above the root or beside it.
        EXPECT_EQ(root_entries(), std::set<std::string>{"home"});
        EXPECT_FALSE(fs::exists(paths.root.parent_path() / "evil"));
        EXPECT_FALSE(fs::exists(paths.root / "evil"));
    }
}

TEST_F(AgentActivateTest, APackageThatIsNoZipIsRefused) {
    // 4096 bytes of 'z' hold no zip structure, so parsing fails before anything is extracted.
    EXPECT_TRUE(activate(std::string(4096, 'z')).starts_with("zip 解析失败(文件损坏?): "));
    EXPECT_EQ(root_entries(), std::set<std::string>{"home"});
}

TEST_F(AgentActivateTest, RootsAndDrivesAreDroppedAndLinksSkipped) {
    // The link entry is not created, so escape/passwd cannot go through it. The absolute path and
    // the drive prefix are stripped rather than refused.
    const std::string error = activate({
        test::zip_symlink("escape", "/etc"),
        test::zip_file("escape/passwd", "not through the link"),
        test::zip_file("/abs/readme", "r"),
        test::zip_file("C:\\agent\\" + kExe, "exe"),
    });
    ASSERT_EQ(error, "");
    // The executable's folder "agent" became the version folder; the rest went with staging.
    EXPECT_EQ(test::read_file(version_dir() / kExe), "exe");
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-1.0"}));
}

TEST_F(AgentActivateTest, ALinkNeverLetsAFileLandOutside) {
    // Even if links were followed, this one points out of the staging folder.
    const fs::path outside = fixture.dir.path() / "outside";
    fs::create_directories(outside);
    const std::string error = activate({
        test::zip_symlink("out", outside.string()),
        test::zip_file("out/" + kExe, "exe"),
    });
    ASSERT_EQ(error, "");
    // The file aimed through the link landed in staging, not in the outside folder, and the
    // version folder is a real folder rather than the link.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(version_dir(), paths.root / "app-1.0");
    EXPECT_FALSE(fs::is_symlink(version_dir()));
}

TEST_F(AgentActivateTest, FindsTheShallowestExecutableWithinFourLevels) {
    // An executable four folders down is still found.
    ASSERT_EQ(activate({test::zip_file(nested(4), "deep")}), "");
    EXPECT_EQ(test::read_file(version_dir() / kExe), "deep");

    ASSERT_EQ(activate(
                  {
                      test::zip_file("a/b/" + kExe, "depth two"),
                      test::zip_file("c/" + kExe, "depth one"),
                  },
                  "2.0"),
              "");
    // The shallower copy wins even though it comes later in the archive.
    EXPECT_EQ(test::read_file(version_dir() / kExe), "depth one");
}

// The version folder holds only what sits in the executable's own folder; entries beside or above
// it, such as agent/readme, go away with staging.
TEST_F(AgentActivateTest, TheExecutableFolderBecomesTheVersionFolder) {
    struct Case {
        std::string label;
        std::vector<ZipEntrySetup> entries;
        std::set<std::string> version_files;
    } cases[] = {
        {"at the top",
         {test::zip_file(kExe, "e"), test::zip_file("lib.so", "l")},
         {kExe, "lib.so"}},
        {"in agent/bin",
         {test::zip_folder("agent/"), test::zip_file("agent/readme", "r"),
          test::zip_file("agent/bin/" + kExe, "e"), test::zip_file("agent/bin/data.bin", "d")},
         {kExe, "data.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(activate(c.entries), "");
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(version_dir())) {
            files.insert(entry.path().filename().string());
        }
        EXPECT_EQ(files, c.version_files);
        EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-1.0"}));
    }
}

// 0106777 loses set-uid and group and other write, leaving 0755; 0100640 keeps 0640; a file with
// no recorded mode is not made executable.
TEST_F(AgentActivateTest, ArchiveModesAreMaskedAndTheExecutableRuns) {
    ASSERT_EQ(activate({
                  test::zip_file(kExe, "e", 0106777),  // set-uid, world-writable
                  test::zip_file("tool", "t", 0100640),
                  test::zip_file("plain", "p"),
              }),
              "");
    auto mode = [&](const std::string& name) {
        return static_cast<unsigned>(fs::status(version_dir() / name).permissions()) & 07777;
    };
    EXPECT_EQ(mode(kExe), 0755u);
    EXPECT_EQ(mode("tool"), 0640u);
    EXPECT_EQ(mode("plain") & 0111u, 0u);

    // Without a recorded mode the executable is still made runnable.
    ASSERT_EQ(activate({test::zip_file(kExe, "e")}, "2.0"), "");
    EXPECT_NE(mode(kExe) & 0100u, 0u);
}

TEST_F(AgentActivateTest, SendsOneExtractEventPerFolderOrFileEntry) {
    // An extract event at 0 opens extraction, and one follows each folder or file entry with the
    // share done of all four entries, e.g. 75 after the third; ready closes at 100.
    ASSERT_EQ(activate({
                  test::zip_folder("bin/"),
                  test::zip_file("bin/" + kExe, "e"),
                  test::zip_file("a", "a"),
                  test::zip_symlink("link", "a"),
              }),
              "");
    using P = std::vector<std::pair<std::string, int>>;
    // The link counts in the total but sends nothing, so the last value stays below 100.
    EXPECT_EQ(
        progress(),
        (P{{"extract", 0}, {"extract", 25}, {"extract", 50}, {"extract", 75}, {"ready", 100}}));
}

TEST_F(AgentActivateTest, AnEmptyArchiveSendsOnlyTheFirstExtractEvent) {
    // With no entries only the opening event goes out before the missing-executable refusal.
    EXPECT_EQ(activate(std::vector<ZipEntrySetup>{}), kMissingExe);
    using P = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(progress(), (P{{"extract", 0}}));
}

// Stale version folders, staging folders, package temporaries and record temporaries are planted
// here; names outside those patterns, including App-upper whose case differs, must survive the
// sweep.
TEST_F(AgentActivateTest, WritesTheRecordAndSweepsTheAgentRoot) {
    fs::create_directories(paths.root / "app-0.9");
    fs::create_directories(paths.root / "staging-9-9");
    test::write_file(paths.root / "agent-0.9.zip.tmp-9-9", "old package");
    test::write_file(paths.root / "current.json.tmp-9-9", "half a record");
    test::write_file(paths.root / "notes.txt", "kept");
    fs::create_directories(paths.root / "App-upper");

    // The space in the version becomes a dash in the folder id, while the record keeps the version
    // as given. The new folder is kept even though its id contains ".tmp-".
    ASSERT_EQ(activate({test::zip_file(kExe, "e")}, "1.tmp-2 beta"), "");
    EXPECT_EQ(version_id, "1.tmp-2-beta");
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "notes.txt",
                                                     "App-upper", "app-1.tmp-2-beta"}));
    const auto installed = read_current(paths);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->record.version, "1.tmp-2 beta");
    EXPECT_EQ(installed->record.dir, "app-1.tmp-2-beta");
    EXPECT_GT(installed->record.installed_at_ms, 0u);
}

TEST_F(AgentActivateTest, ReinstallingAVersionReplacesItsFolder) {
    // Installing the same version again replaces its folder wholesale, so a file only the first
    // package had is gone.
    ASSERT_EQ(activate({test::zip_file(kExe, "first"), test::zip_file("old-only", "o")}), "");
    ASSERT_EQ(activate({test::zip_file(kExe, "second")}), "");
    EXPECT_EQ(test::read_file(version_dir() / kExe), "second");
    EXPECT_FALSE(fs::exists(version_dir() / "old-only"));
    EXPECT_EQ(root_entries(), (std::set<std::string>{"home", "current.json", "app-1.0"}));
}

TEST_F(AgentActivateTest, AFailedInstallLeavesThePreviousInstallationAlone) {
    ASSERT_EQ(activate({test::zip_file(kExe, "working")}), "");
    const std::string record = test::read_file(paths.current);
    // The refused package changes neither the record nor the installed executable.
    EXPECT_EQ(activate({test::zip_file("../evil", "x")}), "zip 里有非法路径条目(../evil)");
    EXPECT_EQ(test::read_file(paths.current), record);
    EXPECT_EQ(test::read_file(version_dir() / kExe), "working");
}

}  // namespace
}  // namespace parvel
