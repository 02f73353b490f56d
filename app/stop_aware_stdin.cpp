/*
 * Refills the stream's buffer from file descriptor 0 with one wait and one read per refill, and
 * reports end of input once StopSignal() is non-zero.
 */
#include "app/stop_aware_stdin.hpp"

#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>
#include <string>

#include "app/stop_signals.hpp"

namespace app {

StopAwareStdin::int_type StopAwareStdin::underflow() {
    for (;;) {
        sigset_t stops = StopSignalSet(), before;
        sigprocmask(SIG_BLOCK, &stops, &before);
        if (StopSignal() != 0) {
            sigprocmask(SIG_SETMASK, &before, nullptr);
            return traits_type::eof();
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(STDIN_FILENO, &readable);
        // Unblocks the stop signals for exactly the length of the wait.
        int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, &before);
        // Saved at once, because the sigprocmask call below may overwrite errno.
        int waitError = errno;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (ready < 0) {
            if (waitError == EINTR) continue;
            throw std::ios_base::failure(std::string("waiting for input: ") +
                                         std::strerror(waitError));
        }
        ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (got > 0) {
            setg(buffer_, buffer_, buffer_ + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        // Zero bytes is the real end of input. EINTR and EAGAIN go round the loop instead, so the
        // stop flag is looked at again before the next wait.
        if (got == 0) return traits_type::eof();
        if (errno == EINTR || errno == EAGAIN) continue;
        throw std::ios_base::failure(std::string("reading: ") + std::strerror(errno));
    }
}

}  // namespace app
