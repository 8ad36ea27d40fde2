/*
 * Shared test setup for the clipboard. FakeImageDecoder answers size reads and decodes only for
 * images added by path, counting both under one mutex so tests can prove a step was skipped.
 * ClipboardTest gets a fresh MemoryClipboard and decoder for each test and installs them as the
 * global backends in SetUp. It also routes each "[clipboard]" line into a locked vector. TearDown
 * clears all three globals, so nothing from one test carries into the next. Small helpers convert
 * between text and clipboard bytes.
 */
#pragma once
// Shared by the clipboard tests: a scratch data folder, a fresh in-memory clipboard behind the
// commands, a stand-in image decoder, and the "[clipboard]" lines a test produced.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clipboard/diagnostics.hpp"
#include "platform/clipboard.hpp"
#include "platform/image_decoder.hpp"
#include "platform/memory_clipboard.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel::test {

// Decodes the images a test registered by path; every other path fails with "not an image".
class FakeImageDecoder : public platform::ImageDecoder {
  public:
    struct Image {
        std::int64_t width = 0;
        std::int64_t height = 0;
        // Pixels are tightly packed RGBA, width times height times 4 bytes, as decode's view
        // assumes.
        std::vector<std::uint8_t> rgba;
    };

    void add(std::string path, Image image) {
        std::lock_guard lock(mutex_);
        // A second add for the same path replaces the earlier image.
        images_[std::move(path)] = std::make_shared<Image>(std::move(image));
    }
    int decodes() const {
        std::lock_guard lock(mutex_);
        return decodes_;
    }
    int size_reads() const {
        std::lock_guard lock(mutex_);
        return size_reads_;
    }

    // Counts every call, including failed lookups, so a zero count shows the caller never reached
    // the decoder.
    Expected<platform::ImageSize> read_size(const std::string& path) override {
        std::lock_guard lock(mutex_);
        ++size_reads_;
        auto it = images_.find(path);
        if (it == images_.end()) return Failure{"not an image"};
        return platform::ImageSize{it->second->width, it->second->height};
    }

    Expected<platform::DecodedImage> decode(const std::string& path) override {
        std::lock_guard lock(mutex_);
        ++decodes_;
        auto it = images_.find(path);
        if (it == images_.end()) return Failure{"not an image"};
        const auto& image = *it->second;
        // The view points into the stored image's rgba with a stride of width times 4.
        platform::PixelView view{static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height),
                                 static_cast<std::size_t>(image.width) * 4, 4, image.rgba.data()};
        // Returning the shared_ptr with the view keeps the pixels alive even if add later replaces
        // this path's entry.
        return platform::DecodedImage{view, it->second};
    }

    Expected<platform::DecodedImage> decode_bytes(const std::uint8_t*, std::size_t, std::uint64_t) override {
        // Decoding from memory fails for any input.
        return Failure{"not an image"};
    }

  private:
    // Mutable so the const counters can still lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Image>> images_;
    int decodes_ = 0;
    int size_reads_ = 0;
};

class ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::set_clipboard_backend(clipboard);
        platform::set_image_decoder(decoder);
        // The sink captures this fixture, and each push is locked so reads through lines() never
        // see a half-changed vector.
        set_clipboard_line_sink([this](std::string_view line) {
            std::lock_guard lock(lines_mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink is cleared before the fixture is destroyed, so no later line reaches a lambda
        // whose this has gone.
        set_clipboard_line_sink({});
        platform::set_clipboard_backend(nullptr);
        platform::set_image_decoder(nullptr);
    }

    std::vector<std::string> lines() const {
        std::lock_guard lock(lines_mutex_);
        // Returns a copy taken under the lock, so callers can compare it freely.
        return lines_;
    }
    void clear_lines() {
        std::lock_guard lock(lines_mutex_);
        lines_.clear();
    }
    std::filesystem::path payload_path() const {
        return shell.data_dir() / "clipboard" / "clipboard-nodes.json";
    }
    std::filesystem::path stage_dir() const { return shell.data_dir() / "clipboard" / "stage"; }

    ShellFixture shell;
    std::shared_ptr<platform::MemoryClipboard> clipboard =
        std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();

  private:
    mutable std::mutex lines_mutex_;
    std::vector<std::string> lines_;
};

inline platform::ClipboardBytes bytes_of(std::string_view text) {
    return platform::ClipboardBytes(text.begin(), text.end());
}

inline std::string text_of(const platform::ClipboardBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace parvel::test
