#pragma once
// The system clipboard, seen the way the clipboard commands think of it: numbered formats (a few
// standard ones plus formats registered by name), each holding one block of bytes; a session that
// opens the clipboard, empties it, places formats one by one or reads them, and closes it.
//
// Implementations: MemoryClipboard (tests, the headless runner) and the GTK clipboard under X11,
// which serves every placed format as the X11 targets other programs ask for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::platform {

using ClipboardFormat = std::uint32_t;
using ClipboardBytes = std::vector<std::uint8_t>;

// Standard formats: a packed device-independent bitmap, NUL-terminated UTF-16 text and a
// DROPFILES block naming files.
inline constexpr ClipboardFormat kFormatDib = 8;
inline constexpr ClipboardFormat kFormatUnicodeText = 13;
inline constexpr ClipboardFormat kFormatFileDrop = 15;

// Formats registered by name get ids in this range; anything else from a registration is a failure.
inline constexpr ClipboardFormat kFirstRegisteredFormat = 0xc000;
inline constexpr ClipboardFormat kLastRegisteredFormat = 0xffff;
bool is_registered_format(ClipboardFormat format);

// A block of movable memory as the clipboard takes and hands out data. A block of zero bytes is
// allocated already discarded: it has no memory, so it cannot be locked.
class MovableBlock {
  public:
    // Null when the memory cannot be had.
    static std::optional<MovableBlock> allocate(std::size_t size);
    static MovableBlock holding(ClipboardBytes bytes);

    std::size_t size() const { return bytes_.size(); }
    // Null for a discarded (zero-byte) block.
    std::uint8_t* lock() { return bytes_.empty() ? nullptr : bytes_.data(); }
    const std::uint8_t* lock() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    ClipboardBytes take() && { return std::move(bytes_); }
    const ClipboardBytes& bytes() const { return bytes_; }

  private:
    explicit MovableBlock(ClipboardBytes bytes) : bytes_(std::move(bytes)) {}
    ClipboardBytes bytes_;
};

// One opening of the clipboard. Destroying the session closes it.
class ClipboardSession {
  public:
    virtual ~ClipboardSession() = default;

    // Drops every format on the clipboard and makes this session its owner.
    virtual bool empty() = 0;
    // Places one format; only after empty(). On failure the block is dropped.
    virtual bool set_data(ClipboardFormat format, MovableBlock block) = 0;
    // The block of a format, or none when the clipboard does not hold it.
    virtual std::optional<MovableBlock> get_data(ClipboardFormat format) = 0;
    // Closes the clipboard. False when the placed formats did not reach the clipboard (only
    // possible where formats are published at close, as under X11).
    virtual bool close() = 0;
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;

    // The same id for the same name every time; 0 when the registration fails.
    virtual ClipboardFormat register_format(std::string_view name) = 0;
    // Null when the clipboard cannot be opened (another program holds it).
    virtual std::unique_ptr<ClipboardSession> open() = 0;
};

// Gives registered formats their ids: the same id per name for the life of the process.
class FormatRegistry {
  public:
    ClipboardFormat register_name(std::string_view name);
    // The name of a registered id, if it was registered here.
    std::optional<std::string> name_of(ClipboardFormat format) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, ClipboardFormat, std::less<>> ids_;
    std::map<ClipboardFormat, std::string> names_;
};

// The clipboard the commands use: the in-memory one until the application installs its own.
std::shared_ptr<Clipboard> clipboard_backend();
void set_clipboard_backend(std::shared_ptr<Clipboard> clipboard);

}  // namespace parvel::platform
