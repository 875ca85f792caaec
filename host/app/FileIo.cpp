#include "FileIo.h"

#include <QFile>

#include <cerrno>
#include <cstring>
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
