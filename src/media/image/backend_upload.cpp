/*
 * Uploads stored files to a backend by digest and returns one URL for each file that was uploaded
 * or is already known there. For each regular file on disk, upload_files_task first asks GET
 * <base>/files/<md5>/url and uses the answer if it is a JSON string. Otherwise it posts a
 * multipart form to <base>/files/upload, with a file part and an md5 part separated by a boundary
 * derived from the digest, and takes the url field of the JSON answer. The command checks every
 * digest before the task starts.
 */
#include "media/image/backend_upload.hpp"

#include <chrono>
#include <system_error>

#include "kit/json_reader.hpp"
#include "kit/digest.hpp"
#include "kit/text.hpp"
#include "platform/files.hpp"
#include "platform/http_client.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBadMd5 = "非法的 md5";
constexpr std::string_view kReadFailed = "读取文件失败";
constexpr std::string_view kUploadFailed = "上传风格图片失败";
constexpr std::string_view kResponseUnreadable = "读取上传响应失败";
constexpr std::string_view kResponseNotJson = "上传响应不是有效 JSON";
constexpr std::string_view kNoUrl = "上传接口未返回 url";
constexpr std::string_view kTask = "文件上传";

constexpr std::chrono::seconds kRequestTimeout{60};
constexpr std::uint64_t kMaxAnswerBytes = 10 * 1024 * 1024;
constexpr size_t kReadChunk = 1024 * 1024;
constexpr std::string_view kCrLf = "\r\n";

std::string without_trailing_slashes(std::string_view url) {
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

// The same digest gives the same boundary in the Content-Type header, the body head and the body
// tail, which must all agree.
std::string boundary(std::string_view md5) {
    return "parvel2_" + std::string(md5);
}

platform::HttpRequest backend_request(std::string method, std::string url) {
    platform::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // Every request has a 60-second limit and accepts at most 10 MiB of answer body.
    request.timeout = kRequestTimeout;
    request.max_body_bytes = kMaxAnswerBytes;
    return request;
}

// The URL the backend already gives for this digest; any failure just means "upload it".
std::optional<std::string> known_url(const std::string& base, const BackendFileRef& file) {
    const auto answer =
        platform::http_fetch(backend_request("GET", base + "/files/" + file.md5 + "/url"));
    // A transport failure, a status of 400 or more, or an answer that is not a JSON string all
    // lead to an upload instead.
    if (!answer.ok() || answer.head.status >= 400) return std::nullopt;
    const auto value = read_json(utf8_lossy(answer.body));
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::string upload_body(const BackendFileRef& file) {
    std::string body = upload_body_head(file.md5);
    // When the file size is known, room is reserved for the head, the file and the tail; the whole
    // file is held in memory before sending.
    if (auto size = platform::metadata_size(file.path)) body.reserve(body.size() + *size + 256);
    const auto read = platform::read_file_in_chunks(file.path, kReadChunk, [&body](auto piece) {
        body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    if (!read) fail(with_cause(kReadFailed, read.error()));
    body += upload_body_tail(file.md5);
    return body;
}

std::string upload(const std::string& base, const BackendFileRef& file) {
    auto request = backend_request("POST", base + "/files/upload");
    request.headers.push_back({"Content-Type", upload_content_type(file.md5)});
    request.body = upload_body(file);
    const auto answer = platform::http_fetch(std::move(request));
    // A failure while reading the answer's body gets its own message. A failure at any earlier
    // stage is reported as a failed upload.
    if (const auto& failure = answer.failure) {
        if (failure->stage == platform::HttpStage::Body) {
            fail(with_cause(kResponseUnreadable, failure->description));
        }
        fail(with_cause(kUploadFailed, failure->description));
    }
    if (answer.head.status >= 400) {
        fail(with_cause(kUploadFailed, platform::http_status_failure(answer.head)));
    }
    const auto value = read_json(utf8_lossy(answer.body));
    if (!value) fail(with_cause(kResponseNotJson, value.error()));
    // The answer must be an object with a string "url" field; anything else fails with the no-url
    // message.
    const auto url = value->is_object() ? value->find("url") : value->end();
    if (url == value->end() || !url->is_string()) fail(std::string(kNoUrl));
    return url->get<std::string>();
}

// Only regular files are uploaded: not folders, not what cannot be found, and no FIFO or
// device, which would hang the upload or grow its body without end.
bool is_file_on_disk(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec));
}

BackendFileRef read_file_ref(const RecordReader& record) {
    return {record.text("md5"), record.text("path")};
}

Reply upload_files_to_backend(CommandCall& call) {
    const std::string base_url = call.args.text("baseUrl");
    const auto files =
        call.args.record_list<BackendFileRef>("files", {"md5", "path"}, read_file_ref,
                                              "struct BackendFileRef");
    // The digest goes into a URL and the request body: nothing but a digest may.
    for (const auto& file : files) {
        if (!is_md5_hex(file.md5)) fail(std::string(kBadMd5));
    }
    const auto urls = run_job(kTask, [&] { return upload_files_task(base_url, files); });
    return Json(urls);
}

}  // namespace

std::vector<std::string> upload_files_task(std::string_view base_url,
                                           const std::vector<BackendFileRef>& files) {
    const std::string base = without_trailing_slashes(base_url);
    std::vector<std::string> urls;
    for (const auto& file : files) {
        // Paths that are not regular files are skipped and add no URL, so urls can be shorter than
        // files and its entries need not line up with them by position.
        if (!is_file_on_disk(file.path)) continue;
        if (auto url = known_url(base, file)) {
            urls.push_back(std::move(*url));
            continue;
        }
        urls.push_back(upload(base, file));
    }
    return urls;
}

std::string upload_body_head(std::string_view md5) {
    // The file part is named "file" and its file name is the digest, so the backend never sees the
    // local name.
    std::string head = "--" + boundary(md5) + std::string(kCrLf);
    head += "Content-Disposition: form-data; name=\"file\"; filename=\"" + std::string(md5) + "\"";
    head += kCrLf;
    head += "Content-Type: application/octet-stream";
    head += kCrLf;
    head += kCrLf;
    return head;
}

// The leading CRLF ends the file's bytes. Then comes the md5 field, and the closing boundary with
// its trailing "--".
std::string upload_body_tail(std::string_view md5) {
    std::string tail(kCrLf);
    tail += "--" + boundary(md5) + std::string(kCrLf);
    tail += "Content-Disposition: form-data; name=\"md5\"";
    tail += kCrLf;
    tail += kCrLf;
    tail += std::string(md5) + std::string(kCrLf);
    tail += "--" + boundary(md5) + "--" + std::string(kCrLf);
    return tail;
}

std::string upload_content_type(std::string_view md5) {
    return "multipart/form-data; boundary=" + boundary(md5);
}

std::vector<CommandEntry> backend_upload_commands() {
    return {{"upload_files_to_backend", RunMode::Task, upload_files_to_backend}};
}

}  // namespace parvel
