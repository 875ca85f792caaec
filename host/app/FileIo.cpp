#include "FileIo.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How long a wait on a pipe or terminal goes between looks at the stop flag: a signal that
// comes just before the wait begins does not interrupt it.
constexpr int kStopCheckMs = 100;

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// How many names a new file beside the one it replaces may try before one is free.
constexpr int kMaxNameAttempts = 100;

// The descriptors that the program was started with, in ascending order.
std::vector<int> startingDescriptors;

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
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor that another program has made non-blocking is waited for as one
            // that blocks; with a flag, the wait above does it.
            if (!stop) {
                pollfd p = {fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
            }
            continue;
        }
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

// The system's table of this process's descriptors lists them all, the one that reads it too.
void recordStartingDescriptors()
{
    const std::unique_ptr<DIR, int (*)(DIR *)> table(::opendir("/proc/self/fd"), ::closedir);
    if (!table)
        return;
    const int reading = dirfd(table.get());
    while (const dirent *entry = ::readdir(table.get())) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != reading)
            startingDescriptors.push_back(int(fd));
    }
    std::sort(startingDescriptors.begin(), startingDescriptors.end());
}

bool wasOpenAtStart(int fd)
{
    return std::binary_search(startingDescriptors.begin(), startingDescriptors.end(), fd);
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

int openForReading(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int named = descriptorNamedBy(name);
    if (named >= 0 && !wasOpenAtStart(named)) {
        errno = EBADF;
        return -1;
    }
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

bool readBoundedFile(const QString &path, qint64 limit, QByteArray *content, QString *error)
{
    content->clear();
    const int fd = openForReading(path);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return false;
    }
    constexpr qint64 kChunk = 1 << 16;
    char chunk[kChunk];
    bool whole = false;
    while (content->size() <= limit) {
        const ssize_t n = ::read(fd, chunk, std::size_t(qMin(kChunk, limit + 1 - content->size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        content->append(chunk, int(n));
    }
    const int cause = errno;
    ::close(fd);
    if (whole)
        return true;
    *error = content->size() > limit
                 ? QStringLiteral("%1: larger than the limit of %2 MiB").arg(path).arg(limit >> 20)
                 : QStringLiteral("%1: %2").arg(path, errnoText(cause));
    content->clear();
    return false;
}

namespace {

// The file that the path leads to through its symbolic links; it need not exist. Empty, with
// errno ELOOP, when the links go round.
QByteArray followLinks(const QByteArray &path)
{
    QByteArray at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.constData(), target, sizeof target);
        // Not a link, or nothing there: this is the file, and opening it tells the rest.
        if (n < 0)
            return at;
        if (n == ssize_t(sizeof target))
            break;
        const QByteArray link(target, int(n));
        const int slash = at.lastIndexOf('/');
        at = link.startsWith('/') || slash < 0 ? link : at.left(slash + 1) + link;
    }
    errno = ELOOP;
    return {};
}

} // namespace

bool FileReplacement::open(QString *error)
{
    target_ = followLinks(QFile::encodeName(path_));
    if (target_.isEmpty())
        return fail(error);
    struct stat old;
    const bool exists = ::stat(target_.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(error);
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return fail(error);
    }
    if (exists && ::access(target_.constData(), W_OK) != 0)
        return fail(error);
    // Beside an old file, the new one is the process's alone until it has the old one's mode.
    for (int attempt = 1; fd_ < 0; ++attempt) {
        temporary_ = target_ + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36).right(8);
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     exists ? 0600 : 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == kMaxNameAttempts)) {
            temporary_.clear();
            return fail(error);
        }
    }
    if (exists) {
        // The owner first, since a change of owner clears the set-user-ID and set-group-ID
        // bits; the group alone where the owner cannot be given, nothing where neither can.
        if (fchown(fd_, old.st_uid, old.st_gid) != 0 && fchown(fd_, uid_t(-1), old.st_gid) != 0) {
            // Neither: the new file is the process's, with the old one's mode.
        }
        if (fchmod(fd_, old.st_mode & 07777) != 0) {
            const int cause = errno;
            cancel();
            errno = cause;
            return fail(error);
        }
    }
    return true;
}

bool FileReplacement::commit(QString *error)
{
    // The content is on the disk before the name leads to it; a file system that cannot
    // sync says so with EINVAL.
    bool done = ::fsync(fd_) == 0 || errno == EINVAL;
    int cause = done ? 0 : errno;
    if (::close(fd_) != 0 && done) {
        done = false;
        cause = errno;
    }
    fd_ = -1;
    if (done && ::rename(temporary_.constData(), target_.constData()) == 0) {
        temporary_.clear();
        return true;
    }
    if (done)
        cause = errno;
    cancel();
    errno = cause;
    return fail(error);
}

void FileReplacement::cancel()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

bool FileReplacement::fail(QString *error)
{
    *error = QStringLiteral("%1: %2").arg(path_, errnoText());
    return false;
}
