#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// How long a wait on a pipe or terminal goes between looks at the stop flag: a signal that
// comes just before the wait begins does not interrupt it.
constexpr int kStopCheckMs = 100;

} // namespace

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool waitUnlessStopped(int fd, short events, StopFlag stop)
{
    if (!stop)
        return true;
    for (;;) {
        if (*stop)
            return false;
        pollfd p = {fd, events, 0};
        const int ready = ::poll(&p, 1, kStopCheckMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true; // the read or write tells what went wrong, if anything did
    }
}

bool writeAll(int fd, const char *bytes, std::size_t n, StopFlag stop, QString *error)
{
    std::size_t done = 0;
    while (done < n) {
        if (!waitUnlessStopped(fd, POLLOUT, stop)) {
            *error = QStringLiteral("interrupted");
            return false;
        }
        ssize_t written = ::write(fd, bytes + done, n - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = errnoText();
            return false;
        }
        done += std::size_t(written);
    }
    return true;
}

void ignoreWriteSignals()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void holdClosedStandardDescriptors()
{
    // In this order each open takes the lowest free number, the one that is closed.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}
