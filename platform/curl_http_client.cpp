#include "platform/curl_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "platform/http_clients.hpp"

namespace platform {

namespace {

struct Answer {
    std::string body;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const size_t bytes = size * count;
    if (answer->body.size() + bytes > CurlHttpClient::kMaxAnswerBytes) {
        answer->tooLarge = true;
        return 0;  // ends the transfer
    }
    answer->body.append(data, bytes);
    return bytes;
}

// Ends a transfer in progress once the game is closing, so quitting never waits on a server.
int KeepGoing(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

core::HttpResponse Perform(CURL* curl, const core::HttpRequest& request, std::stop_token& stop) {
    core::HttpResponse response;
    curl_easy_reset(curl);
    Answer answer;
    struct curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> ownHeaders(headers,
                                                                           curl_slist_free_all);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only the web: a server address can't make the game read files or speak other protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(request.timeoutSeconds, 5.0) * 1000));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, KeepGoing);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    if (answer.tooLarge) {
        response.error = "the server's answer is too large";
        return response;
    }
    if (rc != CURLE_OK) {
        response.error = curl_easy_strerror(rc);
        return response;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    response.body = std::move(answer.body);
    return response;
}

}  // namespace

std::unique_ptr<core::HttpClient> MakeHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

CurlHttpClient::CurlHttpClient() {
    // Safe to call more than once; the game has no other user of libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

CurlHttpClient::~CurlHttpClient() {
    worker_.request_stop();
    wake_.notify_all();
    worker_.join();
}

void CurlHttpClient::Send(core::HttpRequest request, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(request), std::move(done), {}});
        ++inFlight_;
    }
    wake_.notify_all();
}

void CurlHttpClient::Poll() {
    std::deque<Job> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
        inFlight_ -= static_cast<int>(ready.size());
    }
    for (Job& job : ready)
        if (job.done) job.done(job.response);
}

int CurlHttpClient::InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void CurlHttpClient::Work(std::stop_token stop) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (curl)
            job.response = Perform(curl.get(), job.request, stop);
        else
            job.response.error = "libcurl could not start";
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job));
    }
}

}  // namespace platform
