/*
 * Runs web requests one at a time on a worker thread that loads libcurl when the first job
 * arrives. `Send` puts a job in `waiting_`, `Work` takes it out, lets `Perform` fill in its
 * response and moves it to `finished_`, and `Poll` hands it to its callback on the thread that
 * calls it. One mutex guards both lists and the count, and it is not held during a transfer or a
 * callback.
 */
#include "platform/curl_http_client.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/http_clients.hpp"

namespace platform {

namespace {

// libcurl and the two dozen libraries under it are loaded by the worker the first time the game
// talks to a server, not by every start: most starts never do, and loading them was a fifth of
// the window's start.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    // Variadic, so the compiler converts nothing: each value must already have the type libcurl
    // reads for that option, hence the `0L`, `1L` and explicit casts below.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    std::string error;  // why it could not be loaded; empty once it is
};

// Looks up one function by name and stores it with the type of the field it fills; false means the
// library has no such name and the field is null.
template <typename Function>
bool Find(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    return out != nullptr;
}

// Loads the library on the first call and returns the same table after that. A failure is
// remembered, not retried, so the function pointers may be used only while `error` is empty.
const CurlApi& Curl() {
    static CurlApi api;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // Kept loaded for the life of the process, as a linked library would be.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            api.error = std::string("libcurl could not be loaded: ") + (why ? why : "not found");
            return;
        }
        // Stops at the first missing name, which leaves the later fields null; the error set below
        // keeps callers away from a half-filled table.
        const bool all = Find(library, "curl_global_init", api.globalInit) &&
                         Find(library, "curl_easy_init", api.easyInit) &&
                         Find(library, "curl_easy_cleanup", api.easyCleanup) &&
                         Find(library, "curl_easy_reset", api.easyReset) &&
                         Find(library, "curl_easy_setopt", api.easySetopt) &&
                         Find(library, "curl_easy_perform", api.easyPerform) &&
                         Find(library, "curl_easy_getinfo", api.easyGetinfo) &&
                         Find(library, "curl_easy_strerror", api.easyStrerror) &&
                         Find(library, "curl_slist_append", api.slistAppend) &&
                         Find(library, "curl_slist_free_all", api.slistFreeAll);
        if (!all) {
            api.error = "libcurl lacks a function the game needs";
            return;
        }
        // The game has no other user of libcurl, and this runs once.
        if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) api.error = "libcurl could not start";
    });
    return api;
}

// What `Collect` gathers during one transfer. `Perform` keeps it on its stack and reads it after
// the transfer ends.
struct Answer {
    std::string body;
    bool tooLarge = false;
};

// libcurl calls this for each piece of the body as it arrives, so the limit is checked against the
// total so far and not just the piece.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const size_t bytes = size * count;
    // The limit is 4 << 20 = 4194304 bytes: a body of exactly that size is kept, and one byte more
    // ends the transfer.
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

// Does one whole request on the calling thread and blocks until it ends. Either `error` is set, or
// `status` and `body` are; an HTTP failure such as 404 counts as an answer, not an error.
core::HttpResponse Perform(const CurlApi& api, CURL* curl, const core::HttpRequest& request,
                           std::stop_token& stop) {
    core::HttpResponse response;
    // The handle is reused for each job: the reset clears the last request's options, including
    // pointers to data that is gone by now, but keeps open connections for reuse.
    api.easyReset(curl);
    Answer answer;
    struct curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = api.slistAppend(headers, (name + ": " + value).c_str());
    // libcurl uses the list without copying it, so it must live until the transfer is over; this
    // frees it on each return path.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> ownHeaders(headers, api.slistFreeAll);
    api.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    // Only the web: a server address can't make the game read files or speak other protocols.
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status comes back as the answer.
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would be unsound off the main
    // thread.
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    // Connecting gets at most 5 seconds of the whole time: a 30 second request gives up on
    // connecting after 5000 ms, a 3 second one after 3000 ms.
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(request.timeoutSeconds, 5.0) * 1000));
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &answer);
    // Progress callbacks are off by default; without this `KeepGoing` would not be called and a
    // stop could not end the transfer.
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, KeepGoing);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, &stop);
    if (request.method == "GET") {
        api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // The body options make this a POST inside libcurl, and this only replaces the method's
        // name on the wire. The body isn't copied, so `request` must outlive the transfer; its
        // size is given so that zero bytes in it don't cut it short.
        api.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        api.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode rc = api.easyPerform(curl);
    // Checked before `rc`, because a refused piece also makes libcurl report a write error, which
    // would hide the real reason.
    if (answer.tooLarge) {
        response.error = "the server's answer is too large";
        return response;
    }
    if (rc != CURLE_OK) {
        response.error = api.easyStrerror(rc);
        return response;
    }
    long status = 0;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    response.body = std::move(answer.body);
    return response;
}

}  // namespace

std::unique_ptr<core::HttpClient> MakeHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

// The thread starts in the constructor's body, once the mutex, the lists and the count exist for
// `Work` to use.
CurlHttpClient::CurlHttpClient() {
    worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

// The stop request wakes an idle worker and makes `KeepGoing` end a running transfer. The join
// comes before the members are destroyed, since the worker uses them until it returns.
CurlHttpClient::~CurlHttpClient() {
    worker_.request_stop();
    wake_.notify_all();
    worker_.join();
}

void CurlHttpClient::Send(core::HttpRequest request, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(request), std::move(done), {}});
        // Counts a request from here until `Poll` takes its answer, so a finished but undelivered
        // one is still in flight.
        ++inFlight_;
    }
    wake_.notify_all();
}

// Takes the finished jobs under the lock and calls back after releasing it, so a callback may call
// `Send` or `InFlight` without locking the mutex twice. Jobs in this batch have already left the
// count by then.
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

// The worker's loop. With a single worker, answers are finished in the order the requests were
// sent.
void CurlHttpClient::Work(std::stop_token stop) {
    const CurlApi* api = nullptr;
    // Empty until the first job has loaded libcurl, so the deleter is a placeholder; the real
    // cleanup function replaces it together with the handle.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(nullptr, [](CURL*) {});
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Returns false only when a stop is asked for and nothing waits. Jobs still waiting at
            // a stop are taken in turn, and `KeepGoing` sees the stop in their transfers.
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (api == nullptr) {
            api = &Curl();
            if (api->error.empty())
                curl = std::unique_ptr<CURL, void (*)(CURL*)>(api->easyInit(), api->easyCleanup);
        }
        // No handle means the load failed or `easyInit` returned null; the job still finishes,
        // with an error, so its callback hears of it.
        if (curl)
            job.response = Perform(*api, curl.get(), job.request, stop);
        else
            job.response.error = api->error.empty() ? "libcurl could not start" : api->error;
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job));
    }
}

}  // namespace platform
