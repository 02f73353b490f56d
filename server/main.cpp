// tumblet-server: the score server. Ranks a run only once its replay, played again on the
// game's own engine, gives the result it claims.

#include <pthread.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "server/api.hpp"
#include "server/http_server.hpp"
#include "server/log.hpp"
#include "server/options.hpp"
#include "server/replay_verifier.hpp"
#include "server/store_pool.hpp"
#include "server/tokens.hpp"
#include "server/verifier_pool.hpp"

int main(int argc, char** argv) {
    // One of the server's own replay players (VerifierPool), fed on standard input.
    if (argc == 2 && std::string(argv[1]) == "--verify-worker") {
        std::unique_ptr<server::Verifier> player = server::MakeReplayVerifier();
        return server::RunVerifyWorker(*player);
    }
    std::string error;
    std::optional<server::ServerOptions> options =
        server::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "tumblet-server: " << error << "\n" << server::kServerUsage;
        return 2;
    }
    if (options->help) {
        std::cout << server::kServerUsage;
        return 0;
    }
    if (options->api.worker == "server") {
        char host[256] = "host";
        gethostname(host, sizeof host - 1);
        options->api.worker =
            std::string(host) + ":" + std::to_string(getpid()) + ":" + server::RandomHex(4);
    }
    // The database address may hold a password: only its kind is ever printed.
    std::string where = "PostgreSQL";
    if (options->database.starts_with("sqlite:")) {
        const std::filesystem::path path = options->database.substr(7);
        where = options->database;
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    }

    // The signals are waited for on a thread of their own, so no other thread sees them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        server::StorePool stores(options->database, options->connections, options->readConnections);
        std::shared_ptr<server::Verifier> checker = server::MakeReplayVerifier();
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) throw std::runtime_error("cannot find its own program to start its workers");
        server::VerifierPool verifier(
            {std::string(self, static_cast<std::size_t>(n)), "--verify-worker"}, options->verifiers,
            [checker](std::string_view r) { return checker->Check(r); });
        server::Api api(stores, verifier, options->api);
        server::HttpServer http(api, options->http);
        if (!http.Bind(error)) {
            std::cerr << "tumblet-server: " << error << "\n";
            return 1;
        }
        std::cout << "tumblet-server: listening on http://" << options->http.bind << ":"
                  << options->http.port << " (" << where << ")" << std::endl;

        std::atomic<bool> running{true};
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stops, &signal);
            running = false;
            http.Stop();
        });
        // Submissions left behind by a server that died are verified here.
        std::thread sweeper([&] {
            while (running) {
                try {
                    while (running && api.VerifyAbandoned()) {
                    }
                } catch (const std::exception& e) {
                    server::Log(std::string("verifying a left submission: ") + e.what());
                }
                for (int i = 0; i < 10 && running; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
        http.Serve();
        running = false;
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        sweeper.join();
    } catch (const std::exception& e) {
        std::cerr << "tumblet-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
