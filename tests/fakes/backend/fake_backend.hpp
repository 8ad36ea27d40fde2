#pragma once
// The backend's two file endpoints on 127.0.0.1 and a port the system picks: the URL query
// "GET /files/<md5>/url" and the upload "POST /files/upload". Each records what it received and
// answers as the test sets up.
#include <httplib.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace parvel::test {

struct BackendRequest {
    std::string method, path, content_type;
    // The parts a multipart reader finds: name -> {file name, content type, content}.
    std::map<std::string, std::array<std::string, 3>> parts;
};

class FakeBackend {
  public:
    using QueryHandler = std::function<void(const std::string& md5, httplib::Response&)>;
    using UploadHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Unless set otherwise: the query answers 404 and the upload {"url":"http://cdn/<md5>"}.
    QueryHandler on_query;
    UploadHandler on_upload;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // "http://127.0.0.1:<port>"
    std::string origin() const;
    std::vector<BackendRequest> received() const;

  private:
    void record(const httplib::Request& req);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<BackendRequest> received_;
};

}  // namespace parvel::test
