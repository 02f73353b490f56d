#pragma once

// The desktop's requests: libcurl on one worker thread, so a slow or absent server never holds
// up a frame. Answers wait in a list until the main thread's `Poll` hands them out.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "core/http.hpp"

namespace platform {

class CurlHttpClient final : public core::HttpClient {
  public:
    // An answer longer than this is refused rather than kept.
    static constexpr size_t kMaxAnswerBytes = 4u << 20;

    CurlHttpClient();
    // Ends the request in progress at once; the rest are dropped undelivered (a run waits in the
    // save's queue, so nothing is lost).
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(core::HttpRequest request, Done done) override;
    void Poll() override;
    int InFlight() const override;

  private:
    struct Job {
        core::HttpRequest request;
        Done done;
        core::HttpResponse response;
    };
    void Work(std::stop_token stop);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> waiting_;
    std::deque<Job> finished_;
    int inFlight_ = 0;
    std::jthread worker_;
};

}  // namespace platform
