/*
 * Drives the HTTP layer over a real loopback socket, with a scratch SQLite database below it and a
 * fake verifier in place of the game. In most tests Start builds the store pool, the API and the
 * server, each handed the one before, then serves on a second thread while the test's own thread
 * sends requests through client_. TearDown stops the server and joins that thread. The last test
 * needs no server and checks only how command-line options are parsed.
 */
#include "server/http_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/options.hpp"
#include "server/tokens.hpp"
#include "tests/server/fake_verifier.hpp"
#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

using nlohmann::json;

class HttpServerTest : public testing::Test {
  protected:
    // Returns void because ASSERT_TRUE leaves a failed function by a bare return. An empty webDir
    // serves the API alone.
    void Start(const std::string& webDir = "") {
        stores_ = std::make_unique<server::StorePool>(db_.url(), 4);
        api_ = std::make_unique<server::Api>(*stores_, verifier_, server::ApiOptions{});
        server::HttpOptions options;
        // Kept in port_ as well, so that a test can try to take the same port again.
        options.port = port_ = FreeTestPort();
        options.webDir = webDir;
        options.threads = 2;
        http_ = std::make_unique<server::HttpServer>(*api_, options);
        std::string error;
        // Bind runs here and not on the serving thread, so a failure is reported with its reason
        // before a client tries to connect.
        ASSERT_TRUE(http_->Bind(error)) << error;
        thread_ = std::thread([this] { http_->Serve(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", options.port);
        client_->set_read_timeout(10, 0);
    }
    // Stop makes Serve return, and only then can the join end. Both checks are needed for a test
    // that never calls Start, where http_ is null and thread_ was never started.
    void TearDown() override {
        if (http_) http_->Stop();
        if (thread_.joinable()) thread_.join();
    }

    // Members are destroyed from the last to the first, so the client and the server go before the
    // API, and the database goes last. A std::thread that is still joinable when destroyed ends
    // the whole process, hence the join in TearDown.
    ScratchDb db_{Backend::kSqlite};
    FakeVerifier verifier_;
    std::unique_ptr<server::StorePool> stores_;
    std::unique_ptr<server::Api> api_;
    std::unique_ptr<server::HttpServer> http_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};

TEST_F(HttpServerTest, SpeaksTheApiOverHttp) {
    Start();
    auto player = client_->Post("/api/v1/players", R"({"name": "Ada"})", "application/json");
    ASSERT_TRUE(player);
    ASSERT_EQ(player->status, 201);
    EXPECT_EQ(player->get_header_value("Content-Type"), "application/json");
    const std::string token = json::parse(player->body)["token"];

    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    // This replay claims 12 and names no other score, so the fake verifier plays 12 too and
    // accepts it. That 12 is the value the board must show below.
    auto run = client_->Post("/api/v1/runs", auth, FakeReplay(12, 1), "application/json");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, 201) << run->body;
    auto board = client_->Get("/api/v1/boards/score?limit=5");
    ASSERT_TRUE(board);
    EXPECT_EQ(json::parse(board->body)["entries"][0]["value"], 12);
    // A limit that is too large is an error, not quietly cut down to the largest allowed.
    EXPECT_EQ(client_->Get("/api/v1/boards/score?limit=500")->status, 400);

    // Past the limit, the body is refused before it is read, in the API's own form.
    auto big = client_->Post("/api/v1/runs", auth, std::string(server::kMaxBodyBytes + 10, 'x'),
                             "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_TRUE(json::parse(big->body).contains("error"));
    // Start was given no web folder, so there is no page to find.
    auto nothing = client_->Get("/index.html");
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->status, 404);
}

TEST_F(HttpServerTest, ASecondServerOnATakenPortIsRefused) {
    Start();
    auto first = client_->Get("/api/v1/boards/score");  // serving, not only bound
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    server::HttpOptions options;
    options.port = port_;
    // The fixture's server still holds the port here, so Bind must fail and name the address in
    // its error.
    server::HttpServer second(*api_, options);
    std::string error;
    EXPECT_FALSE(second.Bind(error));
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(options.port)),
              std::string::npos)
        << error;
}

// A stop signal can come while the server is still starting to listen.
TEST_F(HttpServerTest, AStopBeforeTheServerListensStillEndsIt) {
    // Built by hand instead of through Start, as each round needs a server of its own to stop
    // early.
    stores_ = std::make_unique<server::StorePool>(db_.url(), 1);
    api_ = std::make_unique<server::Api>(*stores_, verifier_, server::ApiOptions{});
    server::HttpOptions options;
    // Even rounds yield before Stop and odd ones do not, so that the stop lands at different
    // points of Serve's start. A stop that got lost would show as a join that never returns.
    for (int i = 0; i < 8; ++i) {
        options.port = FreeTestPort();
        server::HttpServer http(*api_, options);
        std::string error;
        ASSERT_TRUE(http.Bind(error)) << error;
        std::thread serving([&http] { http.Serve(); });
        if (i % 2 == 0) std::this_thread::yield();
        http.Stop();
        serving.join();
    }
    // This one is never bound either, so a remembered stop must be enough to end Serve.
    server::HttpServer never(*api_, options);
    never.Stop();  // before Serve: Serve then returns at once
    never.Serve();
}

TEST_F(HttpServerTest, ServesTheWebBuildBesideTheApi) {
    const auto web =
        std::filesystem::temp_directory_path() / ("tumblet-web-" + server::RandomHex(4));
    std::filesystem::create_directories(web);
    // The unnamed stream closes at the end of its statement, so the file is complete before the
    // server starts.
    std::ofstream(web / "index.html") << "<p>game</p>";
    std::ofstream(web / "tumblet.wasm") << "wasm";
    Start(web.string());
    auto page = client_->Get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>game</p>");
    EXPECT_EQ(client_->Get("/tumblet.wasm")->get_header_value("Content-Type"), "application/wasm");
    // A path that climbs out of the web folder is answered like a missing file.
    EXPECT_EQ(client_->Get("/../../etc/passwd")->status, 404);
    // Mounting a folder must not hide the API's own routes.
    EXPECT_EQ(client_->Get("/api/v1/boards/creatures")->status, 200);
    std::filesystem::remove_all(web);
}

// The web build's compressed copies go out as they are, to a browser that takes them: brotli
// before gzip, the plain file to one that takes neither, what has no copy as it is, and text
// compressed once (by httplib, as it goes out).
TEST_F(HttpServerTest, SendsTheWebBuildsCompressedCopies) {
    const auto web =
        std::filesystem::temp_directory_path() / ("tumblet-web-" + server::RandomHex(4));
    std::filesystem::create_directories(web);
    // Each copy holds different text, so the body alone tells which file was sent.
    std::ofstream(web / "index.wasm") << "wasm";
    std::ofstream(web / "index.wasm.br", std::ios::binary) << "\x0b\x01br-bytes";
    std::ofstream(web / "index.wasm.gz", std::ios::binary) << "\x1f\x8bgz-bytes";
    std::ofstream(web / "index.js") << "js";
    // A decoy: index.js has to be compressed from the plain file, so this text must not reach the
    // client.
    std::ofstream(web / "index.js.gz", std::ios::binary) << "\x1f\x8bnot-this";
    std::ofstream(web / "manifest.webmanifest") << "{}";
    Start(web.string());
    // The copies are not real compressed data, so the client must hand over the bytes as they
    // came.
    client_->set_decompress(false);
    struct Case {
        std::string path, accepts, coding, body;
    };
    // The less plain cases: "br;q=0" refuses brotli, which leaves gzip; "x-gzip-like" must not
    // pass for gzip, while "BR" counts whatever its case; the manifest has no copy, so it goes out
    // plain even to a client that takes gzip.
    const Case cases[] = {
        {"/index.wasm", "gzip, deflate, br", "br", "\x0b\x01br-bytes"},
        {"/index.wasm", "gzip", "gzip", "\x1f\x8bgz-bytes"},
        {"/index.wasm", "br;q=0, gzip", "gzip", "\x1f\x8bgz-bytes"},
        {"/index.wasm", "identity", "", "wasm"},
        {"/index.wasm", "x-gzip-like, BR", "br", "\x0b\x01br-bytes"},
        {"/manifest.webmanifest", "gzip", "", "{}"},
    };
    for (const Case& c : cases) {
        auto got = client_->Get(c.path, {{"Accept-Encoding", c.accepts}});
        ASSERT_TRUE(got) << c.path;
        EXPECT_EQ(got->status, 200) << c.path;
        EXPECT_EQ(got->get_header_value("Content-Encoding"), c.coding)
            << c.path << " " << c.accepts;
        EXPECT_EQ(got->body, c.body) << c.path << " " << c.accepts;
    }
    // The type is that of the file asked for, not of the .br copy that was sent.
    EXPECT_EQ(
        client_->Get("/index.wasm", {{"Accept-Encoding", "br"}})->get_header_value("Content-Type"),
        "application/wasm");
    EXPECT_EQ(client_->Get("/missing.wasm", {{"Accept-Encoding", "br"}})->status, 404);
    // Text is compressed as it goes out, once.
    client_->set_decompress(true);
    // The client unpacks this one, so a body of "js" shows that the text was compressed exactly
    // once.
    auto script = client_->Get("/index.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(script->body, "js");
    std::filesystem::remove_all(web);
}

// Without arguments the server listens on loopback only and keeps its scores in a SQLite file.
TEST(ServerOptionsTest, DefaultsAndErrors) {
    std::string error;
    auto o = server::ParseServerOptions({}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->http.bind, "127.0.0.1");
    EXPECT_EQ(o->http.port, 8080);
    EXPECT_TRUE(o->database.starts_with("sqlite:"));
    EXPECT_TRUE(o->database.ends_with("/tumblet-server/scores.db"));

    o = server::ParseServerOptions({"--port", "18123", "--database", "postgresql://u@h/db",
                                    "--bind", "0.0.0.0", "--verify-seconds", "2.5"},
                                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->http.port, 18123);
    EXPECT_EQ(o->api.budget.maxSeconds, 2.5);

    // One mistake each: a missing value, ports outside the range, trailing letters after a number,
    // an unknown database scheme, an unknown option, a stray word, no threads, and negative time.
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},        {"--port", "0"},           {"--port", "70000"},
        {"--port", "80x"}, {"--database", "mysql:x"}, {"--frobnicate", "1"},
        {"stray"},         {"--threads", "0"},        {"--verify-seconds", "-1"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(server::ParseServerOptions(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace server_test
