/*
 * Implements the server half of the WebSocket wire format that the service loop needs. It computes
 * the handshake's accept value, pulls header values out of a raw request, builds unmasked server
 * frames, and parses masked client frames from a growing buffer. take_frame consumes bytes only
 * once a whole frame is present, so the caller can keep appending reads and calling it.
 */
#include "websocket.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace fake_agent {

std::string accept_value(std::string_view key) {
    // The key joined with the protocol's fixed GUID is hashed with SHA-1 and Base64-encoded; the
    // client compares this with its own computation.
    const std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha1(), nullptr);
    // Base64 needs 4 characters per 3 bytes, rounded up, plus one for the terminator
    // EVP_EncodeBlock writes. A 20-byte SHA-1 gives 4*7+1 = 29, and the string is then cut to the
    // 28 characters written.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length));
    encoded.resize(static_cast<size_t>(written));
    return encoded;
}

std::optional<std::string> header_value(std::string_view request, std::string_view name) {
    // Starts at the end of the request line, so that line is never taken for a header; each pass
    // steps over a CRLF to the next line.
    size_t line_start = request.find("\r\n");
    while (line_start != std::string_view::npos) {
        line_start += 2;
        const size_t line_end = request.find("\r\n", line_start);
        const std::string_view line = request.substr(line_start, line_end - line_start);
        const size_t colon = line.find(':');
        // The colon must sit exactly at the name's length, so a longer header that starts with the
        // same name does not match.
        if (colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            return std::string(value);
        }
        // On the last line, line_end is npos, which ends the loop after that line has been
        // checked.
        line_start = line_end;
    }
    return std::nullopt;
}

std::string encode_frame(Opcode opcode, std::string_view payload) {
    std::string frame;
    frame.push_back(static_cast<char>(0x80 | static_cast<unsigned char>(opcode)));
    const uint64_t size = payload.size();
    // Lengths under 126 go in the second byte, lengths up to 65535 as 126 plus two big-endian
    // bytes, and larger ones as 127 plus eight. A 300-byte payload gives 126, 0x01, 0x2C.
    if (size < 126) {
        frame.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    frame.append(payload);
    return frame;
}

std::optional<Frame> take_frame(std::string& buffer) {
    if (buffer.size() < 2) return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(buffer[i]); };
    // FIN and the reserved bits are not looked at, so every frame is treated as whole.
    const unsigned char opcode = byte(0) & 0x0F;
    const bool masked = (byte(1) & 0x80) != 0;
    uint64_t size = byte(1) & 0x7F;
    size_t offset = 2;
    if (size == 126) {
        if (buffer.size() < 4) return std::nullopt;
        size = (uint64_t{byte(2)} << 8) | byte(3);
        offset = 4;
    } else if (size == 127) {
        if (buffer.size() < 10) return std::nullopt;
        size = 0;
        for (size_t i = 2; i < 10; ++i) size = (size << 8) | byte(i);
        offset = 10;
    }
    const size_t mask_at = offset;
    // The 4-byte mask follows the length field, and the payload follows the mask.
    if (masked) offset += 4;
    // Returns nothing, and consumes nothing, until the header, mask and payload are all buffered.
    if (buffer.size() < offset + size) return std::nullopt;
    Frame frame{opcode, buffer.substr(offset, size)};
    if (masked) {
        // Payload byte i is XORed with mask byte i mod 4.
        for (size_t i = 0; i < frame.payload.size(); ++i) frame.payload[i] = static_cast<char>(frame.payload[i] ^ buffer[mask_at + i % 4]);
    }
    buffer.erase(0, offset + size);
    return frame;
}

}  // namespace fake_agent
