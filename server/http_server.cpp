#include "server/http_server.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace server {

HttpServer::HttpServer(Api& api, HttpOptions options)
    : api_(api), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    const int threads = options_.threads < 1 ? 1 : options_.threads;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // A body over the limit is answered 413 before it is read.
    server_->set_payload_max_length(kMaxBodyBytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_keep_alive_max_count(1000);
    // An answer goes out at once: otherwise the second of its writes waits for the client's
    // delayed acknowledgement of the first, some 40 ms on every request of a kept connection.
    server_->set_tcp_nodelay(true);

    // Every method reaches the API, which answers 405 where one does not belong.
    auto handle = [this](const httplib::Request& in, httplib::Response& out) {
        Request request;
        request.method = in.method;
        request.path = in.path;
        for (const auto& [key, value] : in.params) request.query.emplace(key, value);
        request.authorization = in.get_header_value("Authorization");
        request.body = in.body;
        request.address = in.remote_addr;
        Response response = api_.Handle(request);
        out.status = response.status;
        out.set_content(response.body, response.contentType.c_str());
        if (response.status == 429) out.set_header("Retry-After", "10");
    };
    const std::string paths = "/api/.*";
    server_->Get(paths, handle);
    server_->Post(paths, handle);
    server_->Put(paths, handle);
    server_->Delete(paths, handle);
    server_->Patch(paths, handle);
    // httplib's own refusals (too large, unreadable) in the API's form.
    server_->set_error_handler([](const httplib::Request&, httplib::Response& out) {
        if (!out.body.empty()) return;
        const std::string message = out.status == 413   ? "the body is over 1 MB"
                                    : out.status == 404 ? "no such resource"
                                                        : "the request could not be read";
        out.set_content(nlohmann::json{{"error", message}}.dump() + "\n", "application/json");
    });
    server_->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server_->set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind(std::string& error) {
    if (!options_.webDir.empty() && !server_->set_mount_point("/", options_.webDir)) {
        error = "--web: " + options_.webDir + " is not a folder";
        return false;
    }
    if (!server_->bind_to_port(options_.bind.c_str(), options_.port)) {
        error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port);
        return false;
    }
    return true;
}

void HttpServer::Serve() {
    server_->listen_after_bind();
}

void HttpServer::Stop() {
    server_->stop();
}

}  // namespace server
