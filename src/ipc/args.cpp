#include "ipc/args.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <thread>
#include <optional>
#include <mutex>
#include <condition_variable>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/json_depth.hpp"
#include "platform/memory.hpp"

namespace parvel {
namespace {

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

size_t skip_ws(std::string_view s, size_t i) {
    while (i < s.size() && is_ws(s[i])) ++i;
    return i;
}

// Returns the index just past the closing quote of the string that starts at s[i] == '"',
// or npos when it is not terminated.
size_t skip_string(std::string_view s, size_t i) {
    ++i;
    while (i < s.size()) {
        const void* hit = std::memchr(s.data() + i, '"', s.size() - i);
        if (hit == nullptr) return std::string_view::npos;
        size_t q = static_cast<const char*>(hit) - s.data();
        // The quote is escaped when an odd number of backslashes precede it.
        size_t backslashes = 0;
        while (q - backslashes > i && s[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q + 1;
        i = q + 1;
    }
    return std::string_view::npos;
}

constexpr auto kStructural = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("\"[]{}")) t[c] = true;
    return t;
}();

// The index of the next quote, bracket or brace at or after i (s.size() when none). Arrays of
// byte values hold hundreds of megabytes without one, so plain stretches are passed 16 at a time.
size_t next_structural(std::string_view s, size_t i) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i open_square = _mm_set1_epi8('[');
    const __m128i close_square = _mm_set1_epi8(']');
    // '{' and '}' differ from '[' and ']' only in bit 0x20: fold it away.
    const __m128i fold = _mm_set1_epi8(0x20);
    while (i + 16 <= s.size()) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i folded = _mm_andnot_si128(fold, chunk);
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(chunk, quote),
            _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_andnot_si128(fold, open_square)),
                         _mm_cmpeq_epi8(folded, _mm_andnot_si128(fold, close_square))));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        i += 16;
    }
#endif
    while (i < s.size() && !kStructural[static_cast<unsigned char>(s[i])]) ++i;
    return i;
}

constexpr size_t kTooDeep = std::string_view::npos - 1;

// Returns the index just past the JSON value that starts at s[i], npos when malformed, or
// kTooDeep when it nests deeper than kMaxJsonDepth. Only structure is checked here; a value is
// validated when it is read.
size_t skip_value(std::string_view s, size_t i) {
    if (i >= s.size()) return std::string_view::npos;
    const char c = s[i];
    if (c == '"') return skip_string(s, i);
    if (c == '[' || c == '{') {
        int depth = 0;
        while (i < s.size()) {
            const auto ch = static_cast<unsigned char>(s[i]);
            if (!kStructural[ch]) {
                i = next_structural(s, i + 1);
                continue;
            }
            if (ch == '"') {
                i = skip_string(s, i);
                if (i == std::string_view::npos) return i;
                continue;
            }
            if (ch == '[' || ch == '{') {
                if (++depth > static_cast<int>(kMaxJsonDepth)) return kTooDeep;
            } else if (--depth == 0) {
                return i + 1;
            }
            ++i;
        }
        return std::string_view::npos;
    }
    // A number or a literal: up to the next delimiter.
    size_t j = i;
    while (j < s.size() && !is_ws(s[j]) && s[j] != ',' && s[j] != '}' && s[j] != ']') ++j;
    return j == i ? std::string_view::npos : j;
}

std::string float_text(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string text(buf, end);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string type_error(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

std::string read_text(const Json& v, const std::string& prefix) {
    if (!v.is_string()) fail(prefix + type_error(v, "a string"));
    return v.get<std::string>();
}

double read_number(const Json& v, const std::string& prefix) {
    if (!v.is_number()) fail(prefix + type_error(v, "f64"));
    return v.get<double>();
}

std::uint64_t read_unsigned(const Json& v, const std::string& prefix) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
        fail(prefix + "invalid value: integer `" + std::to_string(i) + "`, expected u64");
    }
    fail(prefix + type_error(v, "u64"));
}

bool read_boolean(const Json& v, const std::string& prefix) {
    if (!v.is_boolean()) fail(prefix + type_error(v, "a boolean"));
    return v.get<bool>();
}

std::vector<std::string> read_text_list(const Json& v, const std::string& prefix) {
    if (!v.is_array()) fail(prefix + type_error(v, "a sequence"));
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& item : v) out.push_back(read_text(item, prefix));
    return out;
}

Json parse_or_fail(std::string_view text, const std::string& prefix) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) fail(prefix + "invalid JSON value");
    return value;
}

// The error for the element of a byte array that starts at s[i].
[[noreturn]] void byte_element_error(std::string_view s, size_t i, const std::string& prefix) {
    const size_t end = skip_value(s, i);
    if (end == kTooDeep) fail(prefix + json_too_deep_message());
    if (end == std::string_view::npos || end == i) fail(prefix + "invalid JSON in byte array");
    const Json v = parse_or_fail(s.substr(i, end - i), prefix);
    if (v.is_number_integer() || v.is_number_unsigned()) {
        const std::string shown = v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                                         : std::to_string(v.get<std::int64_t>());
        fail(prefix + "invalid value: integer `" + shown + "`, expected u8");
    }
    fail(prefix + type_error(v, "u8"));
}

// Hashes the bytes a parse has written so far on a thread of its own, trailing the parse.
class TrailingHasher {
public:
    TrailingHasher(Digest& digest, const std::uint8_t* data)
        : digest_(digest), data_(data), thread_([this] { run(); }) {}
    ~TrailingHasher() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    void publish(size_t written) {
        {
            std::lock_guard lock(mutex_);
            written_ = written;
        }
        ready_.notify_one();
    }
    // Waits until every written byte is hashed.
    void finish(size_t written) {
        publish(written);
        std::unique_lock lock(mutex_);
        caught_up_.wait(lock, [&] { return hashed_ == written_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [&] { return done_ || written_ > hashed_; });
            if (written_ > hashed_) {
                const size_t from = hashed_, to = written_;
                lock.unlock();
                digest_.update(data_ + from, to - from);
                lock.lock();
                hashed_ = to;
                caught_up_.notify_all();
                continue;
            }
            if (done_) return;
        }
    }

    Digest& digest_;
    const std::uint8_t* data_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable caught_up_;
    size_t written_ = 0;
    size_t hashed_ = 0;
    bool done_ = false;
    std::thread thread_;
};

constexpr size_t kHashWhileParsingFrom = size_t{4} << 20;  // bytes
constexpr size_t kParseWindow = size_t{8} << 20;           // characters of JSON

}  // namespace

std::string describe_json_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
        case Json::value_t::string: return "string " + json_string_literal(v.get<std::string>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

namespace {

constexpr std::uint64_t kCommaBytes = 0x2C2C2C2C2C2C2C2Cull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The top bit of each of the eight characters at p that is a comma (exact: no false positives).
std::uint64_t comma_top_bits(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t x = w ^ kCommaBytes;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

size_t count_commas(std::string_view s) {
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        // One bit per byte at most: summing the bytes counts them (no popcount instruction
        // needed on the baseline processor).
        count += static_cast<size_t>(
            ((comma_top_bits(s.data() + i) >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; i < s.size(); ++i) count += s[i] == ',';
    return count;
}

// Bit k is set where p[k] is a comma, for the 64 characters from p.
std::uint64_t comma_mask(const char* p) {
    std::uint64_t mask = 0;
    for (int word = 0; word < 8; ++word) {
        // Gather the eight top bits into one byte, first character lowest.
        mask |= (((comma_top_bits(p + 8 * word) >> 7) * 0x0102040810204080ull) >> 56) << (8 * word);
    }
    return mask;
}

// Reads elements of the common shape, one to three digits without a leading zero followed by a
// comma, from `start` for as long as they come. Comma positions are found 64 characters at a
// time so that no element waits for the one before it. Returns where the first element of
// another shape (or the last element) starts. The values go to out[count...], which has room.
size_t read_plain_elements(const char* p, size_t n, size_t start, std::uint8_t* out,
                           size_t& count) {
    // Kept in a register: a store through a byte pointer may alias anything in memory.
    size_t written = count;
    // The three characters read per element start at most one past a comma (an empty element),
    // so commas up to n - 3 keep every read inside the text.
    for (size_t block = start; block + 64 + 2 <= n; block += 64) {
        std::uint64_t commas = comma_mask(p + block);
        while (commas != 0) {
            const size_t comma = block + static_cast<size_t>(std::countr_zero(commas));
            commas &= commas - 1;
            const size_t length = comma - start;
            const unsigned c0 = static_cast<unsigned char>(p[start]) - unsigned{'0'};
            const unsigned c1 = static_cast<unsigned char>(p[start + 1]) - unsigned{'0'};
            const unsigned c2 = static_cast<unsigned char>(p[start + 2]) - unsigned{'0'};
            const unsigned two = c0 * 10 + c1;
            const unsigned three = two * 10 + c2;
            // Computed whole for every element, so that the compiler keeps it free of branches
            // on the length, which would guess wrong for every other element.
            const bool plain =
                (c0 < 10) &
                ((length == 1) | ((c1 < 10) & (c0 != 0) &
                                  ((length == 2) | ((length == 3) & (c2 < 10) & (three <= 255)))));
            unsigned value = length >= 2 ? two : c0;
            value = length == 3 ? three : value;
            if (!plain) [[unlikely]] {
                count = written;
                return start;
            }
            out[written++] = static_cast<std::uint8_t>(value);
            start = comma + 1;
        }
    }
    count = written;
    return start;
}

}  // namespace

Bytes parse_byte_array(std::string_view s, const std::string& prefix, Digest* digest) {
    size_t i = skip_ws(s, 0);
    if (i >= s.size() || s[i] != '[') {
        fail(prefix + type_error(parse_or_fail(s, prefix), "a sequence"));
    }
    ++i;
    i = skip_ws(s, i);
    if (i < s.size() && s[i] == ']') {
        if (skip_ws(s, i + 1) != s.size()) fail(prefix + "trailing characters after byte array");
        return {};
    }
    const char* p = s.data();
    const size_t n = s.size();
    Bytes out;
    // Every element but the last is followed by one comma: that many elements at most.
    const size_t capacity = count_commas(s.substr(i)) + 1;
    out.reserve(capacity);
    platform::prefer_huge_pages(out.data(), out.capacity());
    out.resize(capacity);
    size_t count = 0;
    // A large array is hashed by a second thread while the rest is still being read.
    std::optional<TrailingHasher> hasher;
    if (digest != nullptr && capacity >= kHashWhileParsingFrom) hasher.emplace(*digest, out.data());
    while (true) {
        const size_t window_end = hasher ? std::min(n, i + kParseWindow) : n;
        i = skip_ws(s, read_plain_elements(p, window_end, i, out.data(), count));
        if (hasher) hasher->publish(count);
        // One element of any shape: the last one, one with blanks around it, or a fault.
        const size_t start = i;
        unsigned value = 0;
        size_t digits = 0;
        while (i < n && digits < 4 && p[i] >= '0' && p[i] <= '9') {
            value = value * 10 + static_cast<unsigned>(p[i] - '0');
            ++i;
            ++digits;
        }
        const bool leading_zero = digits > 1 && p[start] == '0';
        if (digits == 0 || digits > 3 || value > 255 || leading_zero || i >= n ||
            !(p[i] == ',' || p[i] == ']' || is_ws(p[i]))) {
            byte_element_error(s, start, prefix);
        }
        out[count++] = static_cast<std::uint8_t>(value);
        if (is_ws(p[i])) i = skip_ws(s, i);
        if (i >= n) fail(prefix + "unterminated byte array");
        if (p[i] == ']') break;
        if (p[i] != ',') fail(prefix + "expected `,` or `]` in byte array");
        i = skip_ws(s, i + 1);
    }
    if (skip_ws(s, i + 1) != n) fail(prefix + "trailing characters after byte array");
    if (hasher) {
        hasher->finish(count);
    } else if (digest != nullptr) {
        digest->update(out.data(), count);
    }
    out.resize(count);
    return out;
}

// ---- Args ----

Args Args::from_json(std::string text) {
    Args args;
    args.text_ = std::move(text);
    const std::string_view s = args.text_;
    // Nothing but blanks may follow the value.
    auto ends_at = [&s](size_t value_end) { return skip_ws(s, value_end) == s.size(); };
    size_t i = skip_ws(s, 0);
    if (i >= s.size() || s[i] != '{') {
        // Not an object: no key is present (a null or empty body reads as no arguments).
        if (i < s.size()) {
            const size_t end = skip_value(s, i);
            if (end == kTooDeep) {
                args.parse_error_ = json_too_deep_message();
            } else if (end == std::string_view::npos || !ends_at(end)) {
                args.parse_error_ = "invalid JSON arguments";
            }
        }
        return args;
    }
    i = skip_ws(s, i + 1);
    if (i < s.size() && s[i] == '}' && ends_at(i + 1)) return args;
    while (true) {
        if (i >= s.size() || s[i] != '"') break;
        const size_t key_end = skip_string(s, i);
        if (key_end == std::string_view::npos) break;
        std::string key;
        const auto raw_key = s.substr(i + 1, key_end - i - 2);
        if (raw_key.find('\\') == std::string_view::npos) {
            key.assign(raw_key);
        } else {
            const Json decoded = Json::parse(s.substr(i, key_end - i), nullptr, false);
            if (!decoded.is_string()) break;
            key = decoded.get<std::string>();
        }
        i = skip_ws(s, key_end);
        if (i >= s.size() || s[i] != ':') break;
        i = skip_ws(s, i + 1);
        const size_t value_end = skip_value(s, i);
        if (value_end == kTooDeep) {
            args.parse_error_ = json_too_deep_message();
            args.keys_.clear();
            return args;
        }
        if (value_end == std::string_view::npos) break;
        args.keys_.insert_or_assign(std::move(key), Span{i, value_end});
        i = skip_ws(s, value_end);
        if (i < s.size() && s[i] == ',') {
            i = skip_ws(s, i + 1);
            continue;
        }
        if (i < s.size() && s[i] == '}' && ends_at(i + 1)) return args;
        break;
    }
    args.parse_error_ = "invalid JSON arguments";
    args.keys_.clear();
    return args;
}

Args Args::from_raw_body(Bytes body) {
    Args args;
    args.raw_body_ = std::move(body);
    return args;
}

void Args::set_binary(std::string key, Bytes bytes) { binary_.insert_or_assign(std::move(key), std::move(bytes)); }

std::string Args::error_prefix(std::string_view key) const {
    return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: ";
}

void Args::missing(std::string_view key) const {
    if (raw_body_) {
        fail(error_prefix(key) + "command " + command_ + " expected a value for key " +
             std::string(key) + " but the IPC call used a bytes payload");
    }
    if (parse_error_) fail(error_prefix(key) + *parse_error_);
    fail(error_prefix(key) + "command " + command_ + " missing required key " + std::string(key));
}

std::optional<std::string_view> Args::raw_value(std::string_view key) const {
    if (raw_body_ || parse_error_) missing(key);
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return std::string_view(text_).substr(it->second.begin, it->second.end - it->second.begin);
}

Json Args::json(std::string_view key) const {
    if (binary_.contains(key)) {
        const auto& b = binary_.find(key)->second;
        Json list = Json::array();
        for (auto v : b) list.push_back(v);
        return list;
    }
    auto raw = raw_value(key);
    if (!raw) missing(key);
    return parse_or_fail(*raw, error_prefix(key));
}

std::optional<Json> Args::optional_json(std::string_view key) const {
    if (binary_.contains(key)) return json(key);
    auto raw = raw_value(key);
    if (!raw) return std::nullopt;
    Json value = parse_or_fail(*raw, error_prefix(key));
    if (value.is_null()) return std::nullopt;
    return value;
}

std::string Args::text(std::string_view key) const { return read_text(json(key), error_prefix(key)); }

std::optional<std::string> Args::optional_text(std::string_view key) const {
    auto v = optional_json(key);
    if (!v) return std::nullopt;
    return read_text(*v, error_prefix(key));
}

double Args::number(std::string_view key) const { return read_number(json(key), error_prefix(key)); }

std::optional<double> Args::optional_number(std::string_view key) const {
    auto v = optional_json(key);
    if (!v) return std::nullopt;
    return read_number(*v, error_prefix(key));
}

std::uint64_t Args::unsigned_integer(std::string_view key) const {
    return read_unsigned(json(key), error_prefix(key));
}

bool Args::boolean(std::string_view key) const { return read_boolean(json(key), error_prefix(key)); }

std::optional<bool> Args::optional_boolean(std::string_view key) const {
    auto v = optional_json(key);
    if (!v) return std::nullopt;
    return read_boolean(*v, error_prefix(key));
}

std::pair<Bytes, std::string> Args::bytes_with_md5(std::string_view key) {
    Digest digest(Digest::Kind::Md5);
    Bytes data;
    if (auto it = binary_.find(key); it != binary_.end()) {
        data = std::move(it->second);
        digest.update(data.data(), data.size());
    } else {
        auto raw = raw_value(key);
        if (!raw) missing(key);
        data = parse_byte_array(*raw, error_prefix(key), &digest);
    }
    return {std::move(data), digest.final_hex()};
}

Bytes Args::bytes(std::string_view key) {
    if (auto it = binary_.find(key); it != binary_.end()) return std::move(it->second);
    auto raw = raw_value(key);
    if (!raw) missing(key);
    return parse_byte_array(*raw, error_prefix(key));
}

std::vector<std::string> Args::text_list(std::string_view key) const {
    return read_text_list(json(key), error_prefix(key));
}

void Args::expect_array(const Json& value, const std::string& prefix) {
    if (!value.is_array()) fail(prefix + type_error(value, "a sequence"));
}

// ---- RecordReader ----

RecordReader::RecordReader(const Json& value, std::vector<std::string_view> fields, std::string prefix,
                           std::string_view record_name)
    : value_(value), fields_(std::move(fields)), error_prefix_(std::move(prefix)) {
    if (value_.is_array()) {
        if (value_.size() > fields_.size()) {
            fail(error_prefix_ + "invalid length " + std::to_string(value_.size()) + ", expected " +
                 std::string(record_name) + " with " + std::to_string(fields_.size()) +
                 " elements");
        }
    } else if (!value_.is_object()) {
        fail(error_prefix_ + type_error(value_, record_name));
    }
}

const Json* RecordReader::find(std::string_view field) const {
    if (value_.is_object()) {
        auto it = value_.find(std::string(field));
        return it == value_.end() ? nullptr : &*it;
    }
    const auto pos = std::find(fields_.begin(), fields_.end(), field) - fields_.begin();
    if (static_cast<size_t>(pos) >= value_.size()) return nullptr;
    return &value_[static_cast<size_t>(pos)];
}

const Json& RecordReader::require(std::string_view field) const {
    const Json* v = find(field);
    if (v == nullptr) fail(error_prefix_ + "missing field `" + std::string(field) + "`");
    return *v;
}

const Json* RecordReader::raw(std::string_view field) const { return find(field); }

std::string RecordReader::text(std::string_view f) const { return read_text(require(f), error_prefix_); }

std::optional<std::string> RecordReader::optional_text(std::string_view f) const {
    const Json* v = find(f);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return read_text(*v, error_prefix_);
}

double RecordReader::number(std::string_view f) const { return read_number(require(f), error_prefix_); }

std::optional<double> RecordReader::optional_number(std::string_view f) const {
    const Json* v = find(f);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return read_number(*v, error_prefix_);
}

std::uint64_t RecordReader::unsigned_integer(std::string_view f) const {
    return read_unsigned(require(f), error_prefix_);
}

bool RecordReader::boolean(std::string_view f) const { return read_boolean(require(f), error_prefix_); }

std::optional<bool> RecordReader::optional_boolean(std::string_view f) const {
    const Json* v = find(f);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return read_boolean(*v, error_prefix_);
}

std::vector<std::string> RecordReader::text_list(std::string_view f) const {
    return read_text_list(require(f), error_prefix_);
}

}  // namespace parvel
