// Appends one JSON line {"args": [...]} to the file named by FAKE_XDG_OPEN_RECORD and exits 0
// (exit code 3 without the variable, so a misconfigured test notices).
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
    const char* record = std::getenv("FAKE_XDG_OPEN_RECORD");
    if (record == nullptr) return 3;
    nlohmann::json args = nlohmann::json::array();
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    std::ofstream out(record, std::ios::app);
    out << nlohmann::json{{"args", args}}.dump() << "\n";
    return out ? 0 : 4;
}
