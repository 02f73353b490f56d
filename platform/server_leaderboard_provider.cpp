/*
 * Runs the player's leaderboards against a score server over HTTP, with the device's own boards as
 * the fallback. SignIn opens the queue of replays and hangs Tick on a frame hook; Tick then starts
 * one job at a time: register, else send the oldest replay, else fetch boards. The answers come
 * back in callbacks that clear their job's flag and go through Answered or Unreachable, which set
 * the online state and the pause Tick counts down. The screen is not updated in place: Rebuild
 * makes it anew when boards arrive or the connection is lost.
 */
#include "platform/server_leaderboard_provider.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "core/frame_hook.hpp"

namespace platform {

namespace {

using nlohmann::json;

constexpr const char* kOffline = "Offline: the boards of this device";
constexpr const char* kReaching = "Reaching the score server...";
// Asked of the server as the limit too, so both kinds of board have the same length.
constexpr int kShown = LocalLeaderboardProvider::kShown;

// A path segment as the server's address must carry it, whatever it holds.
std::string Segment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: a negative char would be outside what isalnum accepts and
    // would index hex below zero. A slash, 0x2F, comes out as %2F and so can't start a new path
    // level.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The server's error text, or what the status says.
std::string ErrorOf(const core::HttpResponse& r) {
    // With exceptions turned off, a body that isn't JSON gives a discarded value; is_object is
    // false for it and the status text is used.
    json body = json::parse(r.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return body["error"].get<std::string>();
    return "the server answered " + std::to_string(r.status);
}

// Names the server takes: 1 to 20 printable characters (UTF-8, no control characters).
bool UsableName(const std::string& name) {
    // Counts code points, not bytes: "Zoë" is four bytes but three characters. An empty name
    // counts 0 and is refused.
    int characters = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        if ((c & 0xc0) != 0x80) ++characters;  // not a continuation byte
    }
    return characters >= 1 && characters <= 20;
}

// Chosen apart from the game's own generator, which belongs to the replayed session.
std::string NewName() {
    std::random_device device;
    // The number runs from 1000 to 9999, so the name is 12 characters long and passes UsableName.
    return "Climber " + std::to_string(1000 + device() % 9000);
}

// A factor between 0.75 and 1.25 for the retry pause, so that games which lost the server together
// don't all come back at the same moment.
float Jitter() {
    static std::minstd_rand spread(std::random_device{}());
    return std::uniform_real_distribution<float>(0.75f, 1.25f)(spread);
}

}  // namespace

// Slashes at the end of the server address are dropped because Request appends paths that begin
// with one. An empty address is allowed: Tick then sends nothing and the device's boards are
// shown.
ServerLeaderboardProvider::ServerLeaderboardProvider(core::Engine& engine, core::HttpClient& http,
                                                     LocalLeaderboardProvider& local,
                                                     core::SqliteConnection db, Config config,
                                                     ScreenBuilder screen)
    : engine_(engine),
      http_(http),
      local_(local),
      db_(db),
      config_(std::move(config)),
      build_(std::move(screen)) {
    while (!config_.server.empty() && config_.server.back() == '/') config_.server.pop_back();
    // The replacement name is not stored here; it reaches keepAccount with the account once a
    // registration succeeds.
    if (!UsableName(config_.account.name)) config_.account.name = NewName();
}

ServerLeaderboardProvider::~ServerLeaderboardProvider() = default;

// May be called again: the queue and the hook are made only when missing, so a queue that failed
// to open gets another try. The result speaks for the device's boards alone; a failed queue is
// logged and leaves Tick idle, but doesn't fail the sign-in.
bool ServerLeaderboardProvider::SignIn() {
    const bool signedIn = local_.SignIn();
    if (!queue_) {
        std::string error;
        queue_ = core::SubmissionQueue::Open(db_, error);
        if (!queue_) {
            engine_.log().Warning("Runs can't be sent to the score server: " + error);
            lastError_ = error;
        }
    }
    if (!hook_) {
        core::GameObject& hook = engine_.CreateObject("scoreServer");
        // The hook has to outlive scene changes, or Tick would stop and with it the sending of
        // queued runs.
        engine_.KeepAcrossScenes(hook);
        hook.Add<core::FrameHook>([this](float seconds) { Tick(seconds); });
        hook_ = &hook;
    }
    return signedIn;
}

void ServerLeaderboardProvider::ReportScore(
    int64_t score, const std::string& leaderboardId,
    std::function<void(bool ok, const std::string& error)> done) {
    local_.ReportScore(score, leaderboardId, std::move(done));
}

bool ServerLeaderboardProvider::SubmitRun(const std::string& replay) {
    if (!queue_) return false;
    std::string error;
    if (!queue_->Add(replay, error)) {
        engine_.log().Warning("A run could not be queued for the score server: " + error);
        lastError_ = error;
        return false;
    }
    // Sent at the next frame, not after the pause of an earlier failure.
    if (online_) wait_ = 0;
    return true;
}

int ServerLeaderboardProvider::pending() const {
    return queue_ ? queue_->Count() : 0;
}

// Holds what the requests have in common. The token is not added here; SendOldest adds it itself,
// so reading boards and replays goes without it.
core::HttpRequest ServerLeaderboardProvider::Request(const std::string& method,
                                                     const std::string& path) const {
    core::HttpRequest r;
    r.method = method;
    r.url = config_.server + path;
    r.headers.push_back({"Accept", "application/json"});
    return r;
}

// Poll comes first, even with no server set, so that answers clear their flags before the checks
// below. When offline with nothing queued, a board fetch serves as the probe that finds the server
// again.
void ServerLeaderboardProvider::Tick(float seconds) {
    http_.Poll();
    if (config_.server.empty() || !queue_) return;
    wait_ -= seconds;
    // The pause runs down during a request as well, but a new job waits for both the pause and the
    // flags. Below, the token is tested first because SendOldest needs it, and boards come last so
    // that one fetch follows a whole batch of runs.
    if (wait_ > 0 || registering_ || sending_ || fetching_ > 0) return;
    if (config_.account.token.empty())
        Register();
    else if (queue_->Count() > 0)
        SendOldest();
    else if (boardsWanted_ || !online_)
        FetchBoards();
}

// For an answer that shows the server is working, a refusal included. It clears the pause, so a
// caller that wants one must set wait_ afterwards, as Register does.
void ServerLeaderboardProvider::Answered() {
    online_ = true;
    failures_ = 0;
    wait_ = 0;
}

// For no answer, a server error or a 429. Nothing queued is lost: the job is picked again by Tick
// when the pause is over.
void ServerLeaderboardProvider::Unreachable(const std::string& why) {
    const bool was = online_;
    online_ = false;
    lastError_ = why;
    ++failures_;
    // The pause doubles with each failure: 1, 2, 4 seconds and so on, with the seventh's 64 cut to
    // 60. The count is held at 8 to keep the power small. The jitter comes after the cap, so the
    // longest real pause is 75 seconds.
    wait_ = std::min(kMaxBackoff, std::pow(2.0f, static_cast<float>(std::min(failures_, 8)) - 1)) *
            Jitter();
    // Logged when the connection is lost or on the first failure, not on each retry of a long
    // outage.
    if (was || failures_ == 1) engine_.log().Info("The score server can't be reached: " + why);
    // The screen says so at once: "Offline" in place of the boards or of "Reaching".
    if ((was || failures_ == 1) && showing()) Rebuild();
}

// For a server that answered but said no, and for local queue errors: it records and logs, and
// leaves the online state and the pause as they are.
void ServerLeaderboardProvider::Fail(const std::string& why) {
    lastError_ = why;
    engine_.log().Warning("Score server: " + why);
}

void ServerLeaderboardProvider::Register() {
    registering_ = true;
    core::HttpRequest r = Request("POST", "/api/v1/players");
    r.headers.push_back({"Content-Type", "application/json"});
    r.body = json{{"name", config_.account.name}}.dump();
    http_.Send(std::move(r), [this](const core::HttpResponse& answer) {
        registering_ = false;
        if (answer.status == 0 || answer.status >= 500)
            return Unreachable(answer.error.empty() ? ErrorOf(answer) : answer.error);
        if (answer.status == 429) return Unreachable(ErrorOf(answer));
        Answered();
        json body = json::parse(answer.body, nullptr, false);
        // A missing field reads as null and fails the type test instead of throwing. An empty
        // token is refused too, since Tick takes an empty token to mean unregistered.
        if (answer.status == 201 && body.is_object() && body.value("id", json()).is_string() &&
            body.value("token", json()).is_string() && !body["token"].get<std::string>().empty()) {
            config_.account.player = body["id"].get<std::string>();
            config_.account.token = body["token"].get<std::string>();
            engine_.log().Info("Registered on the score server as " + config_.account.name);
            // Handed over at once, so that a later start with the stored token skips registering.
            if (config_.keepAccount) config_.keepAccount(config_.account);
            // Boards fetched from now on can mark the player's own rows, which needs the id just
            // received.
            boardsWanted_ = true;
            return;
        }
        // A name the server won't take is replaced by one of ours; anything else waits.
        Fail("registering was refused: " + ErrorOf(answer));
        if (answer.status == 400) config_.account.name = NewName();
        // Set after Answered has cleared the pause; otherwise a refused registration would be
        // repeated on the next frame.
        wait_ = kMaxBackoff;
    });
}

// Sends one run and leaves it in the queue until its answer is in, so a run whose answer never
// came is sent again. The callback carries the run's id, so it counts or removes exactly that
// entry.
void ServerLeaderboardProvider::SendOldest() {
    std::optional<core::SubmissionQueue::Item> item = queue_->Oldest();
    if (!item) return;
    sending_ = true;
    core::HttpRequest r = Request("POST", "/api/v1/runs");
    r.headers.push_back({"Authorization", "Bearer " + config_.account.token});
    // The format is told by the first byte: an opening brace means JSON, anything else, an empty
    // replay included, goes as plain text.
    r.headers.push_back({"Content-Type", !item->replay.empty() && item->replay[0] == '{'
                                             ? "application/json"
                                             : "text/plain; charset=utf-8"});
    r.body = item->replay;
    const int64_t id = item->id;
    http_.Send(std::move(r), [this, id](const core::HttpResponse& answer) {
        sending_ = false;
        std::string error;
        if (answer.status == 0 || answer.status >= 500 || answer.status == 429) {
            queue_->CountAttempt(id, error);
            return Unreachable(answer.status == 0 ? answer.error : ErrorOf(answer));
        }
        Answered();
        if (answer.status == 401) {
            // The server no longer knows the token: register afresh; the run stays queued.
            Fail("the score server did not know this player; registering again");
            // The name is kept for the new registration. With the token empty, Tick picks Register
            // before any queued run.
            config_.account.player.clear();
            config_.account.token.clear();
            if (config_.keepAccount) config_.keepAccount(config_.account);
            return;
        }
        // The body is read only for the log line; a success with an unexpected body still counts
        // as delivered.
        if (answer.status >= 200 && answer.status < 300) {
            json body = json::parse(answer.body, nullptr, false);
            std::string line = "The score server ranked a run";
            if (body.is_object() && body.value("score", json()).is_number_integer() &&
                body.value("rank", json()).is_number_integer())
                line += ": score " + std::to_string(body["score"].get<int64_t>()) + ", rank " +
                        std::to_string(body["rank"].get<int64_t>());
            engine_.log().Info(line);
        } else {
            // Refused for good (it does not reproduce, is malformed or too large): sending it
            // again would get the same answer.
            Fail("the score server refused a run: " + ErrorOf(answer));
        }
        // Reached by accepted and refused runs alike, so a refused one can't hold up those queued
        // behind it.
        if (!queue_->Remove(id, error)) Fail(error);
        boardsWanted_ = true;
    });
}

namespace {

// The entries of a board answer; false when the answer is not one.
bool ParseEntries(const std::string& text, const std::string& self,
                  std::vector<core::LeaderboardEntry>& out) {
    // Entries are appended as they are read, so after a false result out may hold the first few
    // and must not be used.
    json body = json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains("entries") || !body["entries"].is_array()) return false;
    for (const json& e : body["entries"]) {
        // Score and rank are required; name, date and run may be missing and are then left empty.
        if (!e.is_object() || !e.value("value", json()).is_number_integer() ||
            !e.value("rank", json()).is_number_integer())
            return false;
        core::LeaderboardEntry entry;
        entry.score = e["value"].get<int64_t>();
        entry.rank = e["rank"].get<int64_t>();
        auto text = [&e](const char* field) {
            auto it = e.find(field);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        entry.name = text("name");
        entry.date = text("date");
        entry.run = text("run");
        const std::string player = text("player");
        // Without the test for an empty id, an entry that names no player would count as the
        // player's own while unregistered.
        entry.own = !self.empty() && player == self;
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// Asks for the top of both boards and, once registered, for the player's place on each: four
// requests, or two without an id. Their answers collect in one shared record, and the last to
// arrive publishes it as a whole.
void ServerLeaderboardProvider::FetchBoards() {
    boardsWanted_ = false;
    struct Gathered {
        std::vector<core::LeaderboardTable> boards;
        int left = 0;
        std::string unreachable;
        std::string error;
    };
    auto gathered = std::make_shared<Gathered>();
    std::vector<core::LeaderboardTable> titles = local_.Tables();
    for (int b = 0; b < 2; ++b) {
        core::LeaderboardTable table;
        table.id = kServerBoards[b];
        // Titles are matched by position, so the device's boards must stand in the same order as
        // kServerBoards.
        if (b < static_cast<int>(titles.size())) table.title = titles[b].title;
        gathered->boards.push_back(table);
    }
    const std::string self = config_.account.player;
    // Runs once per request and acts on the last. The count works only if no answer is handled
    // before the final ask has raised it.
    auto finish = [this, gathered] {
        if (--gathered->left > 0) return;
        --fetching_;
        // One request that got through to nobody discards the whole fetch, and the boards shown
        // before are not replaced. Being offline then makes Tick fetch again.
        if (!gathered->unreachable.empty()) return Unreachable(gathered->unreachable);
        Answered();
        if (!gathered->error.empty()) return Fail(gathered->error);
        serverBoards_ = gathered->boards;
        haveServerBoards_ = true;
        if (showing()) Rebuild();
    };
    // ask is used only within this call and may capture by reference; the callback it sends runs
    // later, so it holds copies.
    auto ask = [&](const std::string& path, std::function<void(const core::HttpResponse&)> use) {
        ++gathered->left;
        http_.Send(Request("GET", path), [gathered, use, finish](const core::HttpResponse& r) {
            if (r.status == 0 || r.status >= 500 || r.status == 429)
                gathered->unreachable = r.status == 0 ? r.error : ErrorOf(r);
            else
                use(r);
            finish();
        });
    };
    ++fetching_;
    for (int b = 0; b < 2; ++b) {
        ask("/api/v1/boards/" + std::string(kServerBoards[b]) + "?limit=" + std::to_string(kShown),
            [gathered, b, self](const core::HttpResponse& r) {
                if (r.status != 200 || !ParseEntries(r.body, self, gathered->boards[b].entries))
                    gathered->error = "the board could not be read: " + ErrorOf(r);
            });
    }
    for (int b = 0; b < 2 && !self.empty(); ++b)
        ask("/api/v1/boards/" + std::string(kServerBoards[b]) + "/around/" + Segment(self),
            [gathered, self, b](const core::HttpResponse& r) {
                // A player with no verified run yet has no place: not an error.
                std::vector<core::LeaderboardEntry> around;
                if (r.status != 200 || !ParseEntries(r.body, self, around)) return;
                // The answer also lists the player's neighbours; only the player's own rows are
                // kept.
                for (core::LeaderboardEntry& e : around)
                    if (e.own) gathered->boards[b].own.push_back(e);
            });
}

// Not one of Tick's jobs: it sets no flag and can run beside them. Its outcome still changes the
// online state and the pause.
void ServerLeaderboardProvider::Watch(const std::string& run) {
    http_.Send(Request("GET", "/api/v1/runs/" + Segment(run) + "/replay"),
               [this](const core::HttpResponse& r) {
                   if (r.status == 0 || r.status >= 500)
                       return Unreachable(r.status == 0 ? r.error : ErrorOf(r));
                   Answered();
                   if (r.status != 200)
                       return Fail("the replay could not be fetched: " + ErrorOf(r));
                   if (!onReplay) {
                       engine_.log().Info("A replay was fetched, but this game can't play it");
                       return;
                   }
                   // The screen stays, to come back to when the run has been watched.
                   onReplay(r.body);
               });
}

std::vector<core::LeaderboardTable> ServerLeaderboardProvider::Tables() const {
    if (online_ && haveServerBoards_) return serverBoards_;
    return local_.Tables();
}

// Shows at once what is at hand, then asks for fresh boards; when those arrive the screen is
// rebuilt. Does nothing when already open.
void ServerLeaderboardProvider::ShowLeaderboardUI() {
    if (!IsSignedIn() || screen_ || !build_) return;
    Rebuild();
    boardsWanted_ = true;
}

// The watch action is offered under the same condition by which Tables picks the server's boards,
// so it never appears beside the device's own rows.
void ServerLeaderboardProvider::Rebuild() {
    if (screen_) engine_.Destroy(*screen_);
    // Made now so it draws over the controls on screen; kept so a scene load can't strand it.
    core::GameObject& root = engine_.CreateUiRoot("leaderboardScreen");
    engine_.KeepAcrossScenes(root);
    screen_ = &root;
    Screen extras;
    if (online_ && haveServerBoards_)
        extras.watch = [this](const std::string& run) { Watch(run); };
    else
        // Until a first try has failed, the server may simply not have answered yet.
        extras.note = failures_ == 0 && !config_.server.empty() ? kReaching : kOffline;
    build_(
        root, Tables(), [this] { CloseLeaderboard(); }, extras);
}

// Clearing screen_ makes showing() false, so a fetch that ends later doesn't bring the screen
// back.
void ServerLeaderboardProvider::CloseLeaderboard() {
    if (screen_) engine_.Destroy(*screen_);
    screen_ = nullptr;
}

}  // namespace platform
