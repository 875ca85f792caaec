#include "FileIo.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a wait on a pipe or terminal goes between looks at the stop flag: a signal that
// comes just before the wait begins does not interrupt it.
constexpr int kStopCheckMs = 100;

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

} // namespace

QString errnoText(int cause)
{
    return QString::fromLocal8Bit(std::strerror(cause));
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

// A pipe without readers tells a poll so with an error, whether or not it has room.
bool readerHasGone(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    pollfd p = {fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

void holdClosedStandardDescriptors()
{
    // In this order each open takes the lowest free number, the one that is closed.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

// The path is followed one link at a time, its folder made canonical at each step: the last
// link that a descriptor's name goes through is an entry of /proc/PID/fd, or of
// /proc/PID/task/TID/fd, PID being this process. The system itself would follow that entry to
// the file, and an open would make a new description of it, at its start.
int descriptorNamedBy(const QByteArray &path)
{
    const QByteArray own = "/proc/" + QByteArray::number(getpid());
    QByteArray next = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const int slash = next.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? "." : slash == 0 ? "/" : next.left(slash);
        const QByteArray name = next.mid(slash + 1);
        char canonical[PATH_MAX];
        if (name.isEmpty() || !::realpath(folder.constData(), canonical))
            return -1;
        const QByteArray where(canonical);
        const bool table =
            where == own + "/fd" || (where.startsWith(own + "/task/") && where.endsWith("/fd"));
        if (table) {
            bool number = false;
            const int fd = name.toInt(&number);
            return number && fd >= 0 ? fd : -1;
        }
        const QByteArray entry = where + (where.endsWith('/') ? "" : "/") + name;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(entry.constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target))
            return -1;
        next = target[0] == '/' ? QByteArray(target, int(n))
                                : where + '/' + QByteArray(target, int(n));
    }
    return -1;
}

int reopenForWriting(int found, StopFlag stop)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(found);
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    struct stat st;
    if (fstat(found, &st) != 0)
        return -1;
    if (!S_ISFIFO(st.st_mode))
        return ::open(self.constData(), kFlags);
    // Without a reader, an open that does not wait fails (ENXIO), and is tried again.
    for (;;) {
        const int fd = ::open(self.constData(), kFlags | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO)
            return -1;
        if (stop && *stop) {
            errno = EINTR;
            return -1;
        }
        ::poll(nullptr, 0, kStopCheckMs);
    }
}

bool readBoundedFile(const QString &path, qint64 limit, QByteArray *content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    content->clear();
    constexpr qint64 kChunk = 1 << 16;
    char chunk[kChunk];
    while (content->size() <= limit) {
        const qint64 n = file.read(chunk, qMin(kChunk, limit + 1 - content->size()));
        if (n < 0) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        if (n == 0)
            return true;
        content->append(chunk, int(n));
    }
    *error = QStringLiteral("%1: larger than the limit of %2 MiB").arg(path).arg(limit >> 20);
    content->clear();
    return false;
}
