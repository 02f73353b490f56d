// The desktop's requests: answers arrive through Poll on the calling thread, an address that is
// not the web is refused, and closing the game never waits for a server that does not answer.

#include "platform/curl_http_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "tests/platform/test_score_server.hpp"

namespace {

using testing_support::PortReservation;
using testing_support::TestScoreServer;

// Polls until `client` has delivered everything, or five seconds.
void Settle(core::HttpClient& client) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.InFlight() > 0 && std::chrono::steady_clock::now() < end) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(CurlHttpClient, AnswersComeThroughPollOnTheCallersThread) {
    TestScoreServer server;
    ASSERT_NE(server.port, 0);
    platform::CurlHttpClient client;
    core::HttpResponse got;
    std::thread::id where;
    core::HttpRequest request;
    request.url = server.url() + "/api/v1/boards/score?limit=3";
    client.Send(request, [&](const core::HttpResponse& r) {
        got = r;
        where = std::this_thread::get_id();
    });
    EXPECT_EQ(got.status, 0);  // never from inside Send
    Settle(client);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"entries":[]})");
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(CurlHttpClient, OnlyWebAddressesAreFetched) {
    platform::CurlHttpClient client;
    for (const char* url : {"file:///etc/hostname", "gopher://127.0.0.1:18200/", "dict://x/"}) {
        core::HttpResponse got;
        got.status = -1;
        core::HttpRequest request;
        request.url = url;
        client.Send(request, [&](const core::HttpResponse& r) { got = r; });
        Settle(client);
        EXPECT_EQ(got.status, 0) << url;
        EXPECT_FALSE(got.error.empty()) << url;
        EXPECT_TRUE(got.body.empty()) << url;
    }
}

TEST(CurlHttpClient, ClosingDoesNotWaitForAServerThatNeverAnswers) {
    PortReservation reserved;
    ASSERT_NE(reserved.port, 0);
    // A listener that takes the connection and says nothing.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(reserved.port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const auto start = std::chrono::steady_clock::now();
    {
        platform::CurlHttpClient client;
        core::HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(reserved.port) + "/";
        request.timeoutSeconds = 120;
        bool called = false;
        client.Send(request, [&](const core::HttpResponse&) { called = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Poll();
        EXPECT_FALSE(called);
    }
    // Far below the request's own two minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ::close(listener);
}

}  // namespace
