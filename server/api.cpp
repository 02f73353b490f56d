/*
 * Answers the score service's requests: it registers players, takes in replays, has them verified
 * and serves the boards and stored replays. Handle picks a handler by path and method and turns
 * exceptions into error answers. A submitted replay becomes a job in the store, found again by the
 * hash of its bytes; a worker claims it for a limited lease, Play verifies it and writes the
 * outcome back, and Answer builds the reply from the stored job. Because claims go through the
 * store, several servers can share the work, and VerifyAbandoned picks up jobs left behind.
 */
#include "server/api.hpp"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/log.hpp"
#include "server/tokens.hpp"

namespace server {
namespace {

using nlohmann::json;

constexpr int kDefaultLimit = 10, kMaxLimit = 100, kAroundSpan = 5;
constexpr std::string_view kPrefix = "/api/v1/";

// Text placed in `body` must be valid UTF-8, because dump() throws on anything else and Handle
// would then answer 500.
Response Json(int status, const json& body) {
    return {status, body.dump() + "\n"};
}
Response Error(int status, const std::string& message) {
    return Json(status, json{{"error", message}});
}

// Ids the server hands out are lowercase hex; anything else names nothing.
bool ValidId(std::string_view id) {
    // An id refused here never reaches the store: Handle passes over the route and ends at its
    // 404.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

json EntriesJson(const std::vector<BoardEntry>& entries) {
    json list = json::array();
    for (const BoardEntry& e : entries) {
        json entry = {{"rank", e.rank},
                      {"player", e.player},
                      {"name", e.name},
                      {"value", e.value},
                      {"date", e.date}};
        // The key is left out, not sent empty, when an entry has no run.
        if (!e.run.empty()) entry["run"] = e.run;
        list.push_back(std::move(entry));
    }
    return json{{"entries", list}};
}

// The parts are views into the caller's path, which must outlive them. "runs/ab/replay" gives
// three parts. One trailing slash adds no part, so "players/" routes like "players", while a
// doubled slash gives an empty part.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

// Decodes the name as strict UTF-8 and counts code points, not bytes, so an accented letter costs
// one place though it takes two bytes. A combining mark counts separately.
bool ValidName(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            length = 1, code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07;
        } else {
            return false;
        }
        // This must precede the loop below, which reads up to length - 1 bytes further on; a
        // sequence cut off by the end of the name is refused.
        if (i + length > name.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29
            // = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, the smallest code that needs that many bytes. It refuses
        // overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach. The
        // test after it also drops the surrogate range and codes past Unicode's end.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        // Control characters, and the line and paragraph separators that break a board's row.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029) {
            return false;
        }
        i += length;
        ++characters;
    }
    return characters >= 1 && characters <= kMaxNameLength;
}

// The limiters read options_, not the moved-from parameter, so options_ must be declared before
// them in the class.
Api::Api(StorePool& stores, Verifier& verifier, ApiOptions options)
    : stores_(stores),
      verifier_(verifier),
      options_(std::move(options)),
      perPlayer_(options_.runsPerMinutePerPlayer, options_.runsBurstPerPlayer),
      perAddress_(options_.postsPerMinutePerAddress, options_.postsBurstPerAddress) {}

std::int64_t Api::Now() const {
    // A clock set in the options replaces the system's. Job times and leases both use this value.
    return options_.now ? options_.now() : static_cast<std::int64_t>(std::time(nullptr));
}

// Long enough that a verification in time never loses its job to another server.
std::int64_t Api::LeaseSeconds() const {
    // A budget of 30 seconds gives a lease of 70. SubmitRun also uses this length as the limit on
    // its own waiting.
    return static_cast<std::int64_t>(options_.budget.maxSeconds) * 2 + 10;
}

Response Api::Handle(const Request& request) {
    try {
        std::string_view path = request.path;
        if (!path.starts_with(kPrefix)) return Error(404, "no such resource");
        path.remove_prefix(kPrefix.size());
        const std::vector<std::string_view> parts = Split(path);
        const bool get = request.method == "GET", post = request.method == "POST";
        // Called once the path has matched, so a known path with the wrong method gets 405 and an
        // unknown path gets 404.
        auto only = [&](bool allowed, auto&& handle) -> Response {
            if (!allowed) return Error(405, "method not allowed here");
            return handle();
        };
        if (parts.size() == 1 && parts[0] == "players") {
            return only(post, [&] { return Register(request); });
        }
        if (parts.size() == 1 && parts[0] == "runs") {
            return only(post, [&] { return SubmitRun(request); });
        }
        if (parts.size() == 3 && parts[0] == "runs" && parts[2] == "replay" && ValidId(parts[1])) {
            return only(get, [&] { return ReadReplay(std::string(parts[1])); });
        }
        if (parts.size() >= 2 && parts[0] == "boards" &&
            (parts[1] == "score" || parts[1] == "creatures")) {
            const Board board = parts[1] == "score" ? Board::kScore : Board::kCreatures;
            if (parts.size() == 2) return only(get, [&] { return ReadBoard(board, request); });
            // Any other shape under a board, or a malformed player id, falls through to the 404
            // below.
            if (parts.size() == 4 && parts[2] == "around" && ValidId(parts[3])) {
                return only(get, [&] { return ReadAround(board, std::string(parts[3]), request); });
            }
        }
        return Error(404, "no such resource");
    } catch (const DbError& e) {
        // Storage failures are caught ahead of the general handler so that they are answered as
        // temporary, with 503. The detail goes to the log and the client gets a fixed sentence.
        Log(std::string("storage: ") + e.what());
        return Error(503, "the scores are out of reach for a moment; try again");
    } catch (const std::exception& e) {
        Log(std::string("request failed: ") + e.what());
        return Error(500, "the server failed on this request");
    }
}

// ---- players ----

Response Api::Register(const Request& request) {
    // The address allowance is shared with SubmitRun and is asked before the body is looked at, so
    // refused bodies use it up too.
    if (!perAddress_.Allow(request.address)) return Error(429, "too many requests; slow down");
    if (request.body.size() > kMaxBodyBytes) return Error(413, "the body is over 1 MB");
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") ||
        !body["name"].is_string()) {
        return Error(400, "the body must be JSON: {\"name\": \"...\"}");
    }
    const std::string name = body["name"].get<std::string>();
    if (!ValidName(name)) {
        return Error(400, "a name is 1 to 20 printable characters");
    }
    const std::string id = RandomHex(12);
    const std::string token = RandomHex(32);
    auto store = stores_.Acquire();
    // The store receives the token's hash, and the token itself goes out in this answer. SubmitRun
    // hashes what the client presents and looks the player up by that.
    store->CreatePlayer(id, name, Sha256Hex(token));
    return Json(201, json{{"id", id}, {"token", token}});
}

// ---- runs ----

Response Api::SubmitRun(const Request& request) {
    // The checks run from cheap to costly: address, token, player allowance, size, a known hash, a
    // first check, and only then a full verification.
    if (!perAddress_.Allow(request.address)) return Error(429, "too many requests; slow down");
    constexpr std::string_view kBearer = "Bearer ";
    if (!request.authorization.starts_with(kBearer)) {
        return Error(401, "sign in: Authorization: Bearer TOKEN");
    }
    const std::string token = request.authorization.substr(kBearer.size());
    // A connection is held only while it is used: never across a verification. What only
    // reads takes a reading connection, which never waits behind the writers.
    std::optional<Player> player = stores_.AcquireReader()->PlayerByTokenHash(Sha256Hex(token));
    if (!player) return Error(401, "unknown token");
    if (!perPlayer_.Allow(player->id)) return Error(429, "too many runs; slow down");
    if (request.body.size() > kMaxBodyBytes) return Error(413, "the replay is over 1 MB");

    // The hash covers the raw body, so sending the same bytes again finds the earlier job and its
    // verdict, while a single changed byte makes a new one.
    const std::string hash = Sha256Hex(request.body);
    std::optional<Job> job = stores_.AcquireReader()->JobByReplayHash(hash);
    if (!job) {
        // This happens before anything is queued, so a replay refused here leaves no job behind.
        const Verification check = verifier_.Check(request.body);
        if (check.outcome == VerifyOutcome::kMalformed) {
            return Error(400, "not a replay: " + check.reason);
        }
        if (check.outcome != VerifyOutcome::kVerified) return Error(422, check.reason);
        // Queued and taken in one write; a replay queued meanwhile is that one's job.
        job = stores_.Acquire()->SubmitClaimed(player->id, hash, request.body, Now(),
                                               options_.worker, LeaseSeconds());
        if (job) {
            Play(*job);
            // Play writes its outcome to the store, not to this copy, so the job has to be read
            // again.
            job = stores_.AcquireReader()->JobById(job->id);
            if (!job) {
                return Error(422, "the replay could not be verified in the time the server allows");
            }
        } else {
            job = stores_.AcquireReader()->JobByReplayHash(hash);
            // Handle turns this into a 503, so the client is told to try again.
            if (!job) throw DbError("a queued run vanished");
        }
    }
    // Someone plays it: this server when it gets the job, else the one holding it.
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(LeaseSeconds());
    // A job already decided skips the loop. Otherwise each pass tries to claim it, and after
    // playing or sleeping reads its state afresh.
    while (job->state == JobState::kPending) {
        // What Acquire returns is a temporary that ends with the condition, so neither Play nor
        // the sleep below holds it. Keeping it in a variable would change that.
        if (stores_.Acquire()->Claim(job->id, options_.worker, Now(), LeaseSeconds())) {
            Play(*job);
        } else {
            // The limit applies only when the claim fails. It is measured on the steady clock, so
            // a change of the system time does not stretch or cut the wait.
            if (std::chrono::steady_clock::now() > waitUntil) {
                return Error(503, "the run is still being verified; send it again later");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        job = stores_.AcquireReader()->JobById(job->id);
        // A run whose verification ran out of time is forgotten, to be tried afresh.
        if (!job) {
            return Error(422, "the replay could not be verified in the time the server allows");
        }
    }
    auto store = stores_.AcquireReader();
    return Answer(*store, *job);
}

void Api::Play(const Job& job) {
    ++verifications_;
    // Verification comes before the store is acquired, since it may last as long as the budget
    // allows.
    const Verification v = verifier_.Verify(job.replay, options_.budget);
    const std::int64_t now = Now();
    auto store = stores_.Acquire();
    switch (v.outcome) {
        case VerifyOutcome::kVerified:
            store->FinishVerified(job.id, options_.worker, RandomHex(12), v.result, now);
            break;
        case VerifyOutcome::kOverBudget:
            Log("a replay could not be verified in time: " + v.reason);
            // Running out of time is no verdict on the replay, so the job is released, not
            // recorded as rejected.
            store->Release(job.id, options_.worker);
            break;
        case VerifyOutcome::kMalformed:
            // The status and reason are stored with the job, so a later send of the same bytes
            // gets the same answer without another verification.
            store->FinishRejected(job.id, options_.worker, 400, "not a replay: " + v.reason, now);
            break;
        default:
            store->FinishRejected(job.id, options_.worker, 422, v.reason, now);
    }
}

Response Api::Answer(Store& store, const Job& job) {
    if (job.state == JobState::kRejected) {
        // A stored status of 0 means none was recorded, and 422 stands in for it.
        return Error(job.status ? job.status : 422, job.reason);
    }
    // The rank is looked up at answer time for the job's player, so it can differ between two
    // sends of one replay; 0 means no entry. The score is the job's own.
    const std::optional<BoardEntry> entry = store.EntryOf(Board::kScore, job.playerId);
    return Json(201,
                json{{"run", job.runId}, {"score", job.score}, {"rank", entry ? entry->rank : 0}});
}

// Handles at most one job per call and tells whether there was one, so a caller can repeat until
// it gets false. True does not mean the replay passed.
bool Api::VerifyAbandoned() {
    std::optional<Job> job =
        stores_.Acquire()->ClaimAbandoned(options_.worker, Now(), LeaseSeconds());
    if (!job) return false;
    Play(*job);
    return true;
}

// ---- boards ----

namespace {

// The `limit` of a board read, or an error.
std::optional<int> LimitOf(const Request& request, std::string& error) {
    auto it = request.query.find("limit");
    if (it == request.query.end()) return kDefaultLimit;
    const std::string& text = it->second;
    int value = 0;
    // Three digits at most keeps std::stoi from overflowing, and the digit test keeps out signs
    // and blanks. "007" is read as 7; "999" gets this far and then fails the upper bound.
    const bool digits = !text.empty() && text.size() <= 3 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) value = std::stoi(text);
    if (!digits || value < 1 || value > kMaxLimit) {
        error = "limit is a whole number from 1 to " + std::to_string(kMaxLimit);
        return std::nullopt;
    }
    return value;
}

}  // namespace

Response Api::ReadBoard(Board board, const Request& request) {
    std::string error;
    // The limit is settled before a connection is acquired, so a bad query costs the store
    // nothing.
    const std::optional<int> limit = LimitOf(request, error);
    if (!limit) return Error(400, error);
    auto store = stores_.AcquireReader();
    return Json(200, EntriesJson(store->Top(board, *limit)));
}

// The query is ignored here: the span is fixed, and a `limit` has no effect.
Response Api::ReadAround(Board board, const std::string& player, const Request&) {
    auto store = stores_.AcquireReader();
    std::vector<BoardEntry> entries = store->Around(board, player, kAroundSpan);
    if (entries.empty()) return Error(404, "that player has no entry on this board");
    return Json(200, EntriesJson(entries));
}

Response Api::ReadReplay(const std::string& run) {
    auto store = stores_.AcquireReader();
    std::optional<std::string> replay = store->ReplayOfRun(run);
    if (!replay) return Error(404, "no such run");
    // The stored replay goes out as it is, without passing through Json, so no newline is added
    // and the content type is given here.
    return {200, std::move(*replay), "application/json"};
}

}  // namespace server
