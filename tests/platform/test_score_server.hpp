/*
 * Keeps a small HTTP service running on a thread of its own for as long as its object lives. The
 * constructor takes a port through a lock file, registers the handlers, binds and waits for the
 * accept loop. A client first posts a name to get a token, then sends runs under it; the boards
 * are worked out from the stored runs at each request. Handlers and the test's own calls run on
 * different threads, so both take the one mutex before touching the stored state.
 */
#pragma once

// A score server for the tests, on 127.0.0.1 (a free port of 18200-18299): it speaks the API the
// game talks to (players, runs, the two boards, replays) and keeps everything in memory. It does
// not play replays again: a replay's result (or a test's text "score:N creatures:M") is taken
// at its word.
// `answer` makes the next run submissions get a chosen status instead.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay.hpp"

namespace testing_support {

// One of 18200-18299 for this process alone. cpp-httplib binds with SO_REUSEPORT, so a port in
// use by another test process would bind again; a lock file per port keeps them apart.
class PortReservation {
  public:
    // Takes the first port whose lock is free and that can be bound, and keeps the file open,
    // since the lock lasts only as long as the descriptor. If 18200 is locked elsewhere, its file
    // is closed and 18201 is tried; with none left, port stays 0.
    PortReservation() {
        for (int p = 18200; p < 18300; ++p) {
            const std::string path = "/tmp/tumblet-test-port-" + std::to_string(p) + ".lock";
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            // Each open() gets a lock of its own, so two reservations in one process keep apart as
            // two processes do. LOCK_NB makes a taken port fail at once instead of waiting for its
            // holder.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && Free(p)) {
                fd_ = fd;
                port = p;
                return;
            }
            ::close(fd);
        }
    }
    ~PortReservation() {
        if (fd_ >= 0) ::close(fd_);
    }
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    int port = 0;

  private:
    // Nothing else on the machine listens there (a server started by hand, say).
    static bool Free(int port) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        // On Linux this lets the bind succeed over old connections in TIME_WAIT, while a socket
        // still listening on the port makes it fail.
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        ::close(s);
        return free;
    }

    int fd_ = -1;
};

class TestScoreServer {
  public:
    struct Run {
        std::string id, player, replay;
        int score = 0, creatures = 0;
    };

    // On the reserved port (a server back on the address the game knows), else on its own.
    explicit TestScoreServer(const PortReservation* reserved = nullptr) {
        using nlohmann::json;
        server_.set_payload_max_length(1 << 20);
        // One request a connection, so stopping never waits out a client's idle connection.
        server_.set_keep_alive_max_count(1);
        server_.Post(
            "/api/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                ++requests["players"];
                json body = json::parse(req.body, nullptr, false);
                if (!body.is_object() || !body.value("name", json()).is_string() ||
                    body["name"].get<std::string>().empty() ||
                    body["name"].get<std::string>().size() > 20)
                    return Error(res, 400, "a name is 1 to 20 printable characters");
                // Names are not erased when the tokens are, so the count gives no id twice: after
                // p1 is forgotten, the next player is p2.
                const std::string id = "p" + std::to_string(names_.size() + 1);
                const std::string token = "secret-token-" + id + "-0123456789abcdef";
                names_[id] = body["name"].get<std::string>();
                tokens_[token] = id;
                res.status = 201;
                res.set_content(json{{"id", id}, {"token", token}}.dump(), "application/json");
            });
        server_.Post("/api/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests["runs"];
            // A chosen status is used up before the token and body are looked at. With 503 and 201
            // queued, the first submission gets 503 and stores nothing, and the second goes
            // through the usual checks.
            if (!answers.empty()) {
                const int status = answers.front();
                answers.erase(answers.begin());
                if (status != 201)
                    return Error(res, status, "told to answer " + std::to_string(status));
            }
            const std::string auth = req.get_header_value("Authorization");
            auto who = auth.rfind("Bearer ", 0) == 0 ? tokens_.find(auth.substr(7)) : tokens_.end();
            if (who == tokens_.end()) return Error(res, 401, "unknown token");
            // The plain text needs just its score: "score:120" gives 120 and 0 creatures, while an
            // empty body converts nothing and is refused.
            int score = -1, creatures = 0;
            replay::Replay parsed;
            std::string why;
            if (replay::Parse(req.body, parsed, why)) {
                score = parsed.result.score;
                creatures = parsed.result.caught >= 0 ? 1 : 0;
            } else if (std::sscanf(req.body.c_str(), "score:%d creatures:%d", &score, &creatures) <
                       1) {
                return Error(res, 400, "not a replay");
            }
            // The same body sent again gets the first run back, so a client's retry adds no second
            // entry. Only the body is compared, not the player.
            for (const Run& r : runs)
                if (r.replay == req.body) return Accepted(res, r);
            runs.push_back(
                {"r" + std::to_string(runs.size() + 1), who->second, req.body, score, creatures});
            Accepted(res, runs.back());
        });
        server_.Get(R"(/api/v1/boards/(score|creatures))", [this](const httplib::Request& req,
                                                                  httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests["boards"];
            res.set_content(Board(req.matches[1] == "score", "").dump(), "application/json");
        });
        server_.Get(R"(/api/v1/boards/(score|creatures)/around/([^/]+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(mutex_);
                        ++requests["around"];
                        json board = Board(req.matches[1] == "score", req.matches[2]);
                        if (board["entries"].empty()) return Error(res, 404, "no entry");
                        res.set_content(board.dump(), "application/json");
                    });
        server_.Get(R"(/api/v1/runs/([^/]+)/replay)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(mutex_);
                        for (const Run& r : runs)
                            if (r.id == req.matches[1])
                                return res.set_content(r.replay, "text/plain");
                        Error(res, 404, "no such run");
                    });
        // A reservation passed in should live as long as the server, since its lock is what holds
        // the port. Its holder can build a second server there once this one is gone.
        if (!reserved) {
            own_ = std::make_unique<PortReservation>();
            reserved = own_.get();
        }
        port = reserved->port;
        if (port == 0 || !server_.bind_to_port("127.0.0.1", port)) {
            port = 0;
            return;
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Until the accept loop runs, stop() would not reach it.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestScoreServer() {
        if (!thread_.joinable()) return;
        // stop() makes listen_after_bind return; the join has to come before the members go, as
        // the handlers use them through this.
        server_.stop();
        thread_.join();
    }
    TestScoreServer(const TestScoreServer&) = delete;
    TestScoreServer& operator=(const TestScoreServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int Requests(const std::string& kind) {
        std::lock_guard lock(mutex_);
        return requests[kind];
    }
    std::vector<Run> Runs() {
        std::lock_guard lock(mutex_);
        return runs;
    }
    void Answer(std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        answers = std::move(statuses);
    }
    // The server forgets every player, as after its database was lost.
    void ForgetPlayers() {
        std::lock_guard lock(mutex_);
        // Runs and names stay: old entries remain on the boards, while a submission under an old
        // token gets 401.
        tokens_.clear();
    }

    int port = 0;

  private:
    static void Error(httplib::Response& res, int status, const std::string& why) {
        res.status = status;
        res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
    }
    // The rank in the reply is a fixed 1; only the boards work out places.
    static void Accepted(httplib::Response& res, const Run& r) {
        res.status = 201;
        res.set_content(nlohmann::json{{"run", r.id}, {"score", r.score}, {"rank", 1}}.dump(),
                        "application/json");
    }
    // Each player's best: the score board by its best score, the creatures board by its most.
    nlohmann::json Board(bool score, const std::string& only) {
        // Callers already hold mutex_, which one thread cannot take twice. The pointers into runs
        // hold only while nothing is added to it.
        std::map<std::string, const Run*> best;
        for (const Run& r : runs) {
            // A new player's slot starts as null and takes the first run; the strict comparison
            // then keeps the earlier of two equal runs.
            const Run*& b = best[r.player];
            if (!b || (score ? r.score > b->score : r.creatures > b->creatures)) b = &r;
        }
        std::vector<const Run*> order;
        for (auto& [player, r] : best) order.push_back(r);
        // Equal values keep the map's order, which is by id as text, so p10 comes before p2.
        std::stable_sort(order.begin(), order.end(), [score](const Run* a, const Run* b) {
            return score ? a->score > b->score : a->creatures > b->creatures;
        });
        nlohmann::json entries = nlohmann::json::array();
        for (size_t i = 0; i < order.size(); ++i) {
            // Others are skipped after the ranking: with p1 at 50, p2 at 90 and p3 at 70 points,
            // asking for p1 gives one entry with rank 3.
            if (!only.empty() && order[i]->player != only) continue;
            entries.push_back({{"rank", i + 1},
                               {"player", order[i]->player},
                               {"name", names_[order[i]->player]},
                               {"value", score ? order[i]->score : order[i]->creatures},
                               {"date", "2026-12-25"},
                               {"run", order[i]->id}});
        }
        return {{"entries", entries}};
    }

    // Declared first so that it is destroyed last: the port's lock is held until the server is
    // gone.
    std::unique_ptr<PortReservation> own_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> requests;
    std::vector<Run> runs;
    std::vector<int> answers;
    std::map<std::string, std::string> names_;
    std::map<std::string, std::string> tokens_;
};

}  // namespace testing_support
