// parvel-asset-pack INPUT_DIR OUT_CPP OUT_BLOB FUNCTION: packs every file below INPUT_DIR into
// an embedded asset table. Outputs are rewritten only when their content changes, so an
// unchanged UI build recompiles nothing.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "config/asset_builder.hpp"

namespace {

void write_if_changed(const std::filesystem::path& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == content) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s INPUT_DIR OUT_CPP OUT_BLOB FUNCTION\n", argv[0]);
        return 2;
    }
    try {
        using namespace parvel::config;
        const BuiltAssetTable table = build_asset_table(read_asset_dir(argv[1]));
        const std::filesystem::path blob = std::filesystem::absolute(argv[3]);
        write_if_changed(blob, std::string(table.blob.begin(), table.blob.end()));
        write_if_changed(argv[2], render_table_source(table, argv[4], blob));
        std::printf("parvel-asset-pack: %zu files, %zu bytes compressed\n", table.keys.size(), table.blob.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parvel-asset-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
