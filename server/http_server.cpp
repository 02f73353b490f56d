#include "server/http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

namespace server {

bool AcceptsEncoding(const std::string& acceptEncoding, const std::string& coding) {
    size_t at = 0;
    while (at <= acceptEncoding.size()) {
        size_t end = acceptEncoding.find(',', at);
        if (end == std::string::npos) end = acceptEncoding.size();
        std::string item = acceptEncoding.substr(at, end - at);
        at = end + 1;
        const size_t semicolon = item.find(';');
        std::string name = item.substr(0, semicolon);
        std::string params = semicolon == std::string::npos ? "" : item.substr(semicolon + 1);
        const auto trim = [](std::string& text) {
            const size_t from = text.find_first_not_of(" \t");
            const size_t to = text.find_last_not_of(" \t");
            text = from == std::string::npos ? "" : text.substr(from, to - from + 1);
        };
        trim(name);
        trim(params);
        if (name.size() != coding.size() ||
            !std::equal(name.begin(), name.end(), coding.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            continue;
        // "q=0" (or 0.0, 0.000) refuses it.
        if (params.rfind("q=", 0) == 0 || params.rfind("Q=", 0) == 0) {
            const std::string q = params.substr(2);
            if (!q.empty() && q.find_first_not_of("0.") == std::string::npos) return false;
        }
        return true;
    }
    return false;
}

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
    // One server to a port: a second one started there is told the port is taken, rather than
    // quietly given half of its connections (the library's default asks for SO_REUSEPORT).
    server_->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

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
    // The web build keeps its big files compressed beside them (name.br, name.gz): a browser
    // that takes one of those gets that copy as it is, with its encoding named. Text (the page,
    // its JavaScript) httplib compresses itself as it sends it, so that is left to it.
    server_->set_file_request_handler([this](const httplib::Request& in, httplib::Response& out) {
        if (out.status != 200 || options_.webDir.empty()) return;
        const std::string type = out.get_header_value("Content-Type");
        if (type.rfind("text/", 0) == 0 || type == "application/javascript" ||
            type == "application/json" || type == "application/xml" ||
            type == "application/xhtml+xml" || type == "image/svg+xml")
            return;
        std::string file = options_.webDir + in.path;
        if (!file.empty() && file.back() == '/') file += "index.html";
        const std::string accepted = in.get_header_value("Accept-Encoding");
        for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            if (!AcceptsEncoding(accepted, coding)) continue;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file + suffix, ec)) continue;
            std::ifstream copy(file + suffix, std::ios::binary);
            std::string body((std::istreambuf_iterator<char>(copy)),
                             std::istreambuf_iterator<char>());
            if (!copy.good() && !copy.eof()) continue;
            out.set_content(std::move(body), type.c_str());
            out.set_header("Content-Encoding", coding);
            out.set_header("Vary", "Accept-Encoding");
            return;
        }
    });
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
    serving_ = true;
    if (!stopping_) server_->listen_after_bind();
    served_ = true;
}

void HttpServer::Stop() {
    stopping_ = true;
    // The library's stop reaches only a loop that has begun: until Serve returns, it is asked
    // again (a stop signal can come as the server starts).
    while (serving_ && !served_) {
        server_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace server
