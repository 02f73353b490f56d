// The score server's request handling: the input is a request as text, "METHOD PATH?QUERY" on
// the first line, the Authorization header on the second (TOKEN stands for a real player's),
// the body after. Whatever comes, the answer is one the API states, an error is JSON naming it,
// nothing fails inside (no 500), and a token is never handed out but to its new player.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "server/api.hpp"

namespace {

using nlohmann::json;

// Takes any JSON object with a whole "score" for a replay; scores from 1000 up do not reproduce.
class TextVerifier final : public server::Verifier {
  public:
    server::Verification Check(std::string_view replay) override {
        const json j = json::parse(replay, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("score") ||
            !j["score"].is_number_integer()) {
            return {server::VerifyOutcome::kMalformed, "no score", {}};
        }
        return {server::VerifyOutcome::kVerified, "", {}};
    }
    server::Verification Verify(std::string_view replay, const server::VerifyBudget&) override {
        server::Verification v = Check(replay);
        if (v.outcome != server::VerifyOutcome::kVerified) return v;
        const json j = json::parse(replay);
        const auto score = j["score"].get<std::int64_t>();
        if (score < 0 || score >= 1000) return {server::VerifyOutcome::kMismatch, "score", {}};
        v.result.score = static_cast<int>(score);
        v.result.caught = j.value("caught", -1) % 40;
        return v;
    }
};

struct World {
    TextVerifier verifier;
    server::StorePool stores{"sqlite::memory:", 1};
    server::Api api{stores, verifier, Options()};
    std::string token;

    static server::ApiOptions Options() {
        server::ApiOptions o;
        o.runsPerMinutePerPlayer = o.postsPerMinutePerAddress = 60000;
        o.runsBurstPerPlayer = o.postsBurstPerAddress = 1000;
        o.now = [] { return std::int64_t{1766620800}; };
        return o;
    }
    World() {
        server::Response r =
            api.Handle({"POST", "/api/v1/players", {}, "", R"({"name":"f"})", "a"});
        token = json::parse(r.body)["token"];
    }
};

std::unique_ptr<World> world;
int uses = 0;

void Fail(const char* why, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", why, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fresh database now and then keeps the search's memory flat.
    if (!world || ++uses > 2000) {
        world.reset();
        world = std::make_unique<World>();
        uses = 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t line1 = text.find('\n');
    const std::string first = text.substr(0, line1);
    const std::string rest = line1 == std::string::npos ? "" : text.substr(line1 + 1);
    const std::size_t line2 = rest.find('\n');
    std::string authorization = rest.substr(0, line2);
    const std::string body = line2 == std::string::npos ? "" : rest.substr(line2 + 1);
    for (std::size_t at = authorization.find("TOKEN"); at != std::string::npos;
         at = authorization.find("TOKEN")) {
        authorization.replace(at, 5, world->token);
    }

    server::Request request;
    const std::size_t space = first.find(' ');
    request.method = first.substr(0, space);
    std::string target = space == std::string::npos ? "" : first.substr(space + 1);
    const std::size_t question = target.find('?');
    if (question != std::string::npos) {
        std::string query = target.substr(question + 1);
        target.resize(question);
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string pair = query.substr(0, amp);
            const std::size_t eq = pair.find('=');
            request.query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
            query = amp == std::string::npos ? "" : query.substr(amp + 1);
        }
    }
    request.path = target;
    request.authorization = authorization;
    request.body = body;
    request.address = "127.0.0.1";

    const server::Response response = world->api.Handle(request);
    static const std::set<int> kStated = {200, 201, 400, 401, 404, 405, 413, 422, 429};
    if (!kStated.count(response.status)) Fail("unexpected status", std::to_string(response.status));
    const bool replay = response.status == 200 && request.path.ends_with("/replay");
    if (!replay) {
        const json j = json::parse(response.body, nullptr, false);
        if (j.is_discarded() || !j.is_object()) Fail("not JSON", response.body);
        if (response.status >= 400 && !j.contains("error")) Fail("no error", response.body);
    }
    if (request.path != "/api/v1/players" &&
        response.body.find(world->token) != std::string::npos) {
        Fail("a token was handed out", response.body);
    }
    return 0;
}
