#pragma once
// A command's arguments and the readers for each kind of argument.
//
// The argument object is scanned once for its top-level keys; a value is parsed only when a
// command reads it. `bytes` values are parsed straight into a byte buffer without a JSON tree,
// since media handed over by the page can be hundreds of megabytes of JSON numbers. Binary
// values that the bridge carried out of band are read by the same `bytes` reader.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/json_write.hpp"

namespace parvel {

class Digest;
using Bytes = std::vector<std::uint8_t>;

class Args;

// What a type error calls a record that has no name of its own.
inline constexpr std::string_view kAnyRecord = "a record";

// Reads the fields of one record given as an object, or as an array in field order. Type errors
// call it `record_name` (e.g. "struct BackendFileRef").
class RecordReader {
public:
    RecordReader(const Json& value, std::vector<std::string_view> fields, std::string error_prefix,
                 std::string_view record_name = kAnyRecord);

    std::string text(std::string_view field) const;
    std::optional<std::string> optional_text(std::string_view field) const;
    double number(std::string_view field) const;
    std::optional<double> optional_number(std::string_view field) const;
    std::uint64_t unsigned_integer(std::string_view field) const;
    bool boolean(std::string_view field) const;
    std::optional<bool> optional_boolean(std::string_view field) const;
    std::vector<std::string> text_list(std::string_view field) const;
    // A nested record or list of records.
    const Json* raw(std::string_view field) const;
    const std::string& error_prefix() const { return error_prefix_; }

private:
    const Json* find(std::string_view field) const;
    const Json& require(std::string_view field) const;

    const Json& value_;
    std::vector<std::string_view> fields_;
    std::string error_prefix_;
};

class Args {
public:
    Args() = default;
    static Args from_json(std::string text);
    // A call whose whole argument is a raw byte body: no key can be read from it.
    static Args from_raw_body(Bytes body);

    // Names the command in argument errors.
    void set_command(std::string command) { command_ = std::move(command); }
    const std::string& command() const { return command_; }
    // A value the bridge carried as raw bytes.
    void set_binary(std::string key, Bytes bytes);
    bool is_raw_body() const { return raw_body_.has_value(); }
    const Bytes& raw_body() const { return *raw_body_; }

    std::string text(std::string_view key) const;
    std::optional<std::string> optional_text(std::string_view key) const;
    double number(std::string_view key) const;
    std::optional<double> optional_number(std::string_view key) const;
    std::uint64_t unsigned_integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<bool> optional_boolean(std::string_view key) const;
    // Moves the bytes out: read each bytes key once.
    Bytes bytes(std::string_view key);
    // The bytes and the lower-case hex MD5 of their content, hashed while they are parsed.
    std::pair<Bytes, std::string> bytes_with_md5(std::string_view key);
    std::vector<std::string> text_list(std::string_view key) const;

    template <class T>
    T record(std::string_view key, std::vector<std::string_view> fields,
             const std::function<T(const RecordReader&)>& read) const {
        const Json value = json(key);
        return read(RecordReader(value, std::move(fields), error_prefix(key)));
    }
    template <class T>
    std::optional<T> optional_record(std::string_view key, std::vector<std::string_view> fields,
                                     const std::function<T(const RecordReader&)>& read) const {
        auto value = optional_json(key);
        if (!value) return std::nullopt;
        return read(RecordReader(*value, std::move(fields), error_prefix(key)));
    }
    template <class T>
    std::vector<T> record_list(std::string_view key, std::vector<std::string_view> fields,
                               const std::function<T(const RecordReader&)>& read,
                               std::string_view record_name = kAnyRecord) const {
        return records_of(json(key), error_prefix(key), std::move(fields), read, record_name);
    }
    template <class T>
    std::optional<std::vector<T>> optional_record_list(
        std::string_view key, std::vector<std::string_view> fields,
        const std::function<T(const RecordReader&)>& read) const {
        auto value = optional_json(key);
        if (!value) return std::nullopt;
        return records_of(*value, error_prefix(key), std::move(fields), read);
    }

    // The parsed value of a key (required, any type), and the same for an optional key.
    Json json(std::string_view key) const;
    std::optional<Json> optional_json(std::string_view key) const;

    template <class T>
    static std::vector<T> records_of(const Json& list, const std::string& prefix,
                                     std::vector<std::string_view> fields,
                                     const std::function<T(const RecordReader&)>& read,
                                     std::string_view record_name = kAnyRecord) {
        expect_array(list, prefix);
        std::vector<T> out;
        out.reserve(list.size());
        for (const auto& item : list) {
            out.push_back(read(RecordReader(item, fields, prefix, record_name)));
        }
        return out;
    }

private:
    struct Span {
        size_t begin = 0;
        size_t end = 0;
    };
    std::string error_prefix(std::string_view key) const;
    [[noreturn]] void missing(std::string_view key) const;
    // The raw JSON text of a key's value, or nullopt when the key is absent.
    std::optional<std::string_view> raw_value(std::string_view key) const;
    static void expect_array(const Json& value, const std::string& prefix);

    std::string command_;
    std::string text_;
    std::map<std::string, Span, std::less<>> keys_;
    std::map<std::string, Bytes, std::less<>> binary_;
    std::optional<Bytes> raw_body_;
    std::optional<std::string> parse_error_;
};

// Parses a JSON array of integers 0..255 without building a tree. Throws CommandError with
// `error_prefix` and the cause for anything else.
// With a digest, the parsed bytes are also hashed into it (by a second thread for large arrays,
// overlapping the parse).
Bytes parse_byte_array(std::string_view json, const std::string& error_prefix,
                       Digest* digest = nullptr);

// serde-style description of a JSON value in type errors: "null", "integer `5`", "map" ...
std::string describe_json_value(const Json& value);

}  // namespace parvel
