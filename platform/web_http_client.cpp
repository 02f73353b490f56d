// The browser's requests: the page's own fetch, which never blocks. Answers are kept by the
// page until the game's `Poll` takes them, so they arrive between frames as on the desktop.

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/http_clients.hpp"

namespace platform {

namespace {

// clang-format off
EM_JS(void, FetchStartJs, (int id, const char* methodPtr, const char* urlPtr,
                           const char* headersPtr, const char* bodyPtr, int bodyLength,
                           int timeoutMs, int maxBytes), {
    const answers = Module.tumbletFetches || (Module.tumbletFetches = new Map());
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    const init = { method: UTF8ToString(methodPtr), headers: JSON.parse(UTF8ToString(headersPtr)),
                   signal: controller.signal, redirect: 'error', credentials: 'omit' };
    if (init.method !== 'GET') init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLength);
    fetch(UTF8ToString(urlPtr), init)
        .then(async response => {
            const text = await response.text();
            answers.set(id, text.length > maxBytes
                ? { status: 0, error: "the server's answer is too large" }
                : { status: response.status, body: text });
        })
        .catch(error => answers.set(id, { status: 0, error: String(error) }))
        .finally(() => clearTimeout(timer));
});
// Gives an answer out once: the entry leaves the page's map, and the text is newly allocated, so
// the caller must free it. 0 means there is no answer yet.
EM_JS(char*, FetchTakeJs, (int id), {
    const answers = Module.tumbletFetches;
    const answer = answers && answers.get(id);
    if (!answer) return 0;
    answers.delete(id);
    return stringToNewUTF8(JSON.stringify(answer));
});
// clang-format on

class WebHttpClient final : public core::HttpClient {
  public:
    void Send(core::HttpRequest request, Done done) override {
        const int id = next_++;
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        // The pointers need to last only for this call, as the JavaScript side copies the strings,
        // and the body unless it is a GET, before returning. A timeout of 10 seconds goes over as
        // 10000, the size limit as 4 << 20 = 4194304.
        FetchStartJs(id, request.method.c_str(), request.url.c_str(), headers.dump().c_str(),
                     request.body.data(), static_cast<int>(request.body.size()),
                     static_cast<int>(request.timeoutSeconds * 1000), 4 << 20);
        // Storing this after the fetch has started loses nothing: an answer stays in the page's
        // map until Poll asks for its id.
        waiting_[id] = std::move(done);
    }
    void Poll() override {
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            char* text = FetchTakeJs(it->first);
            if (!text) {
                ++it;
                continue;
            }
            // With exceptions off, text that does not parse gives a value that is no object; the
            // response then keeps its defaults and the callback still runs.
            nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
            std::free(text);
            core::HttpResponse response;
            if (answer.is_object()) {
                // A failed fetch has no body and a finished one no error, so the fallbacks fill
                // the gap.
                response.status = answer.value("status", 0);
                response.body = answer.value("body", "");
                response.error = answer.value("error", "");
            }
            // The entry is gone before the callback runs, so InFlight no longer counts it, and a
            // callback may call Send: inserting into a std::map leaves `it` valid.
            Done done = std::move(it->second);
            it = waiting_.erase(it);
            if (done) done(response);
        }
    }
    int InFlight() const override { return static_cast<int>(waiting_.size()); }

  private:
    int next_ = 1;
    std::map<int, Done> waiting_;
};

}  // namespace

std::unique_ptr<core::HttpClient> MakeHttpClient() {
    return std::make_unique<WebHttpClient>();
}

}  // namespace platform
