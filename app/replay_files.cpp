/*
 * Reads and writes replay files through POSIX calls. Keep makes sure the folder exists and hands
 * the text to WriteAtomically, once for the last run and again for a best one; Read loads a file
 * back under a size limit. Failures come back as false with a message that starts with the path
 * concerned.
 */
#include "app/replay_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace app {

namespace {

// Reads errno, so it must be called before any close or unlink, which could overwrite the cause.
std::string Why(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

}  // namespace

bool ReplayFiles::WriteAtomically(const std::string& path, const std::string& text,
                                  std::string& error) {
    // The temporary file sits beside its target because rename can't cross file systems.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Why(temp);
        return false;
    }
    std::size_t done = 0;
    // write may take only part of the text: if 60 of 100 bytes go out, the next pass starts at
    // byte 60. An interrupted call is simply repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Why(temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = Why(temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = Why(path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place by now, so failing to open or sync the folder doesn't
    // change the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReplayFiles::Read(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Why(path);
        return false;
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file tested is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a file";
        ::close(fd);
        return false;
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Why(path);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Tested after each chunk, so an oversized file is dropped early: with a limit of 100000,
        // a second full chunk makes 131072 and is refused. Exactly the limit passes.
        if (out.size() > limit) {
            error = path + ": larger than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    text = std::move(out);
    return true;
}

bool ReplayFiles::Keep(const std::string& text, bool best, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error = dir_ + ": " + ec.message();
        return false;
    }
    // The last run goes first, and if it fails the best is not tried.
    if (!WriteAtomically(lastPath(), text, error)) return false;
    return !best || WriteAtomically(bestPath(), text, error);
}

}  // namespace app
