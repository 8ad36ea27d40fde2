#include "workflow_files/utf16_files.hpp"

#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/mapped_file.hpp"

namespace parvel::workflow_files {
namespace {

// What a whole file was found to be, so that each range read of a UTF-16 text does not read it all
// again; a file changed since (its size or its time) is judged anew.
struct WholeVerdict {
    std::string path;
    std::uint64_t size = 0;
    std::filesystem::file_time_type written;
    std::optional<Utf16Order> order;
};

constexpr std::size_t kKeptVerdicts = 16;

class WholeVerdicts {
  public:
    std::optional<std::optional<Utf16Order>> find(const std::string& path, std::uint64_t size,
                                                  std::filesystem::file_time_type written) {
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->path != path) continue;
            if (it->size != size || it->written != written) {
                kept_.erase(it);
                return std::nullopt;
            }
            kept_.splice(kept_.begin(), kept_, it);
            return kept_.front().order;
        }
        return std::nullopt;
    }

    void keep(WholeVerdict verdict) {
        std::lock_guard lock(mutex_);
        kept_.remove_if([&](const WholeVerdict& v) { return v.path == verdict.path; });
        kept_.push_front(std::move(verdict));
        if (kept_.size() > kKeptVerdicts) kept_.pop_back();
    }

  private:
    std::mutex mutex_;
    std::list<WholeVerdict> kept_;
};

WholeVerdicts& whole_verdicts() {
    static WholeVerdicts verdicts;
    return verdicts;
}

}  // namespace

std::optional<Utf16Order> utf16_order_of(const std::filesystem::path& path, platform::FileReader& file,
                                         std::uint64_t size) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kEncodingHeadBytes)),
                     '\0');
    const auto read = file.read_at(0, head.data(), head.size());
    if (!read || *read != head.size()) return std::nullopt;
    const std::optional<Utf16Order> by_head = utf16_order(text_encoding_of(head, head.size() == size));
    if (!by_head || head.size() == size) return by_head;

    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (!ec) {
        if (auto known = whole_verdicts().find(path.string(), size, written)) return *known;
    }
    auto mapped = platform::MappedFile::open(path);
    // A file that cannot be looked at whole is left to its head, as before it could be.
    if (!mapped) return by_head;
    std::optional<Utf16Order> order = utf16_order(text_encoding_of(mapped->bytes(), true));
    if (mapped->truncated()) return by_head;
    if (!ec) whole_verdicts().keep({path.string(), size, written, order});
    return order;
}

}  // namespace parvel::workflow_files
