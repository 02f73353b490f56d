#include "tests/server/scratch_db.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "server/tokens.hpp"
#include "tests/server/pg_scratch.hpp"

namespace server_test {
namespace fs = std::filesystem;

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::kSqlite ? "Sqlite" : "Postgres";
}

std::string PgServerUrl() {
    const char* dir = std::getenv("TUMBLET_TEST_PG_DIR");
    if (!dir || !*dir) return "";
    return PgScratchUrl(dir).value_or("");
}

ScratchDb::ScratchDb(Backend backend) : backend_(backend) {
    if (backend == Backend::kSqlite) {
        folder_ = fs::temp_directory_path() / ("tumblet-server-test-" + server::RandomHex(6));
        fs::create_directories(folder_);
        url_ = "sqlite:" + (folder_ / "scores.db").string();
        return;
    }
    const std::string server = PgServerUrl();
    if (!server.empty()) url_ = CreatePgDatabase(server);
}

ScratchDb::~ScratchDb() {
    if (backend_ == Backend::kSqlite) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    } else if (!url_.empty()) {
        DropPgDatabase(PgServerUrl(), url_);
    }
}

int FreeTestPort() {
    // 18100-18149: the HTTP servers of the tests, tried in turn across the test processes.
    static std::atomic<int> next{static_cast<int>(getpid() % 50)};
    for (int tries = 0; tries < 50; ++tries) {
        const int port = 18100 + (next++ % 50);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (free) return port;
    }
    return 0;
}

}  // namespace server_test
