#pragma once
// Commands run as the page runs them, through the application's dispatcher on the in-memory
// shell. A test that includes this links the application (tests/CMakeLists.txt).
#include <filesystem>
#include <string>

#include "ipc/invoke.hpp"
#include "memory_shell/memory_shell.hpp"
#include "support/test_env.hpp"

namespace parvel::test {

// A MemoryShell whose data folder is a fresh scratch folder.
struct ShellFixture {
    TempDir dir;
    MemoryShell shell;
    ShellFixture() { shell.set_app_data_dir(dir.path() / "com.norvane.parvel2"); }
    std::filesystem::path data_dir() const { return dir.path() / "com.norvane.parvel2"; }
    // Runs a command through the application's dispatcher and waits for its answer.
    Answer call(std::string name, std::string json_args, std::string caller = "main");
};

}  // namespace parvel::test
