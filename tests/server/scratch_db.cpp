#include "tests/server/scratch_db.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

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
    // 18100-18149: the HTTP servers of the tests. A lock file per port, held until this test
    // process ends, keeps two test processes off one port even between one's check and its
    // server's bind, and a port's own server across its restarts.
    static std::mutex taking;
    static std::vector<int> held;
    std::lock_guard<std::mutex> lock(taking);
    for (int port = 18100; port < 18150; ++port) {
        const std::string path = "/tmp/tumblet-test-port-" + std::to_string(port) + ".lock";
        const int lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) continue;
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            close(lockFd);
            continue;
        }
        // Nothing else listens there either (a server started by hand, say).
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (free) {
            held.push_back(lockFd);
            return port;
        }
        close(lockFd);
    }
    return 0;
}

}  // namespace server_test
