#pragma once

// Requests to a web service, answered on the main thread. The game must never wait on the
// network inside a frame, so a request is handed over and its answer arrives through `Poll`,
// which the game calls once a frame. platform/ has the desktop's (libcurl on a worker thread)
// and the browser's (fetch).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace core {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole exchange, connecting included.
    double timeoutSeconds = 15;
};

struct HttpResponse {
    // 0 when no answer came (no connection, a timeout, an answer too large); `error` says why.
    int status = 0;
    std::string body;
    std::string error;
};

class HttpClient {
  public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    // Starts the request; `done` is called from a later `Poll`, never from inside `Send`.
    virtual void Send(HttpRequest request, Done done) = 0;
    // Calls `done` of every request that has finished since the last call.
    virtual void Poll() = 0;
    // Requests sent and not yet delivered.
    virtual int InFlight() const = 0;
};

}  // namespace core
