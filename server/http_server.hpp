#pragma once

// The API on a socket through cpp-httplib, and the web build beside it when asked.

#include <atomic>
#include <memory>
#include <string>

#include "server/api.hpp"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string webDir;  // empty: the API only
    int threads = 8;
};

// Whether an Accept-Encoding header takes `coding` (lower case): named, with any case, and not
// refused with q=0.
bool AcceptsEncoding(const std::string& acceptEncoding, const std::string& coding);

class HttpServer {
  public:
    HttpServer(Api& api, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the address; false (with a reason) when it cannot.
    bool Bind(std::string& error);
    // Serves until Stop(); call after Bind.
    void Serve();
    // Ends Serve, from any thread, also when it comes before Serve has begun to listen.
    void Stop();

  private:
    Api& api_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> stopping_{false}, serving_{false}, served_{false};
};

}  // namespace server
