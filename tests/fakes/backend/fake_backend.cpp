/*
 * Runs an httplib server on a background thread for the life of the object. The constructor
 * installs default handlers, binds to a port the system picks, and blocks until the server runs;
 * the destructor stops the server and joins the thread. Each route first records its request under
 * the mutex and then calls the replaceable on_query or on_upload, so a test can read received()
 * from its own thread.
 */
#include "fake_backend.hpp"

#include <chrono>

namespace parvel::test {

FakeBackend::FakeBackend() {
    on_query = [](const std::string&, httplib::Response& res) { res.status = 404; };
    on_upload = [](const httplib::Request& req, httplib::Response& res) {
        // The default upload answer puts the md5 form field into the URL.
        res.set_content(R"({"url":"http://cdn/)" + req.get_file_value("md5").content + R"("})",
                        "application/json");
    };
    server_.Get(R"(/files/([^/]+)/url)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    record(req);
                    // matches[1] is the path segment captured by the route's pattern, passed on as
                    // the md5.
                    on_query(req.matches[1], res);
                });
    server_.Post("/files/upload", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        on_upload(req, res);
    });
    // Binding before the thread starts means port_ is already set when the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() {
    // stop makes listen_after_bind return, so the join can finish.
    server_.stop();
    thread_.join();
}

std::string FakeBackend::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<BackendRequest> FakeBackend::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void FakeBackend::record(const httplib::Request& req) {
    BackendRequest got{req.method, req.path, req.get_header_value("Content-Type"), {}};
    for (const auto& [name, part] : req.files) {
        got.parts[name] = {part.filename, part.content_type, part.content};
    }
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(got));
}

}  // namespace parvel::test
