#include "FileIo.h"

#include <pelquora/MessageQuotes.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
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

// The grace of a write that ends as soon as it is stopped.
constexpr int kNoGrace = -1;

// Once a write has been stopped: waits for fd until the grace that began with the first such
// wait has run out; false when it has, or when there is none.
bool waitWithinGrace(int fd, int graceMs,
                     std::optional<std::chrono::steady_clock::time_point> *graceEnds)
{
    using namespace std::chrono;
    if (graceMs < 0)
        return false;
    if (!*graceEnds)
        *graceEnds = steady_clock::now() + milliseconds(graceMs);
    for (;;) {
        const auto left = duration_cast<milliseconds>(**graceEnds - steady_clock::now()).count();
        pollfd p = {fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(std::max<decltype(left)>(left, 0)));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true; // the write tells what went wrong, if anything did
        if (ready == 0)
            return false;
    }
}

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
    return writeUntilStopped(fd, bytes, n, stop, kNoGrace, error) == n;
}

std::size_t writeUntilStopped(int fd, const char *bytes, std::size_t n, StopFlag stop, int graceMs,
                              QString *error)
{
    std::optional<std::chrono::steady_clock::time_point> graceEnds;
    std::size_t done = 0;
    while (done < n) {
        if (!waitUnlessStopped(fd, POLLOUT, stop) && !waitWithinGrace(fd, graceMs, &graceEnds)) {
            *error = QStringLiteral("interrupted");
            return done;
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
            return done;
        }
        done += std::size_t(written);
    }
    return done;
}

void catchInterruptingSignals(void (*handler)(int), bool restart)
{
    constexpr int kInterruptingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                            SIGUSR1, SIGUSR2, SIGALRM};
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sa.sa_flags = restart ? SA_RESTART : 0;
    sigemptyset(&sa.sa_mask);
    for (int signal : kInterruptingSignals)
        sigaddset(&sa.sa_mask, signal);
    for (int signal : kInterruptingSignals) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(signal, &sa, nullptr);
    }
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

namespace {

// Reads what `read` gives (into a buffer of n bytes: how many it put there, 0 at the end, or -1
// with the cause in *why) as readBoundedFile reads a file, the messages naming `name`.
template <typename Read>
bool readBounded(const QString &name, qint64 limit, Read read, QByteArray *content, QString *error)
{
    content->clear();
    constexpr qint64 kChunk = 1 << 16;
    char chunk[kChunk];
    while (content->size() <= limit) {
        QString why;
        const qint64 n = read(chunk, qMin(kChunk, limit + 1 - content->size()), &why);
        if (n < 0) {
            *error = QStringLiteral("%1: %2").arg(quotedLine(name), why);
            content->clear();
            return false;
        }
        if (n == 0)
            return true;
        content->append(chunk, int(n));
    }
    *error = QStringLiteral("%1: larger than the limit of %2 MiB")
                 .arg(quotedLine(name), QString::number(limit >> 20));
    content->clear();
    return false;
}

// What readBounded reads of fd: each read waits for it until *stop is set, and one that finds
// it non-blocking and empty waits for it as one that blocks would.
auto readUnlessStopped(int fd, StopFlag stop)
{
    return [fd, stop](char *into, qint64 n, QString *why) -> qint64 {
        for (;;) {
            if (!waitUnlessStopped(fd, POLLIN, stop)) {
                *why = QStringLiteral("interrupted");
                return -1;
            }
            const ssize_t got = ::read(fd, into, std::size_t(n));
            if (got >= 0)
                return got;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!stop) {
                    pollfd p = {fd, POLLIN, 0};
                    ::poll(&p, 1, -1);
                }
            } else if (errno != EINTR) {
                *why = errnoText();
                return -1;
            }
        }
    };
}

} // namespace

bool readBoundedFile(const QString &path, qint64 limit, QByteArray *content, QString *error,
                     StopFlag stop)
{
    const int fd = openForReading(path);
    if (fd < 0) {
        // A signal ends the wait for a FIFO's writer in EINTR.
        const QString why = stop && *stop ? QStringLiteral("interrupted") : errnoText();
        *error = QStringLiteral("%1: %2").arg(quotedLine(path), why);
        return false;
    }
    const bool whole = readBounded(path, limit, readUnlessStopped(fd, stop), content, error);
    ::close(fd);
    return whole;
}

bool readBoundedStandardInput(qint64 limit, QByteArray *content, QString *error, StopFlag stop)
{
    return readBounded(QStringLiteral("<stdin>"), limit, readUnlessStopped(STDIN_FILENO, stop),
                       content, error);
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

// The path's folder as a prefix of names in it: up to its last slash, empty for a name alone.
QByteArray folderPrefixOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

// The folder that a prefix stands for, as a message names it.
QString folderNamed(const QByteArray &prefix)
{
    if (prefix.isEmpty())
        return QStringLiteral(".");
    return quotedLine(QFile::decodeName(prefix.size() > 1 ? prefix.chopped(1) : prefix));
}

// A name in the folder for a new file, hidden, of the same length whatever the old file's is.
QByteArray newNameIn(const QByteArray &prefix)
{
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray name = prefix + ".pelquora-";
    quint64 bits = QRandomGenerator::global()->generate64();
    for (int i = 0; i < 12; ++i, bits /= 36)
        name += kLetters[bits % 36];
    return name;
}

bool hasCapability(int capability)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capget, &header, data) == 0 &&
           (data[capability / 32].effective >> (capability % 32) & 1) != 0;
}

// Whether the folder's sticky bit keeps the process from putting a new file in the place of
// the file: only the file's owner, the folder's, or a process that may act as any owner may.
bool stickyBitForbidsReplacing(const QByteArray &prefix, const struct stat &file)
{
    struct stat folder;
    const QByteArray name = prefix.isEmpty() ? QByteArray(".") : prefix;
    return ::stat(name.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           file.st_uid != geteuid() && folder.st_uid != geteuid() && !hasCapability(CAP_FOWNER);
}

// The read, write and run bits that the mode grants a user: the owner's bits to the owner, the
// group's to its members, the others' to the rest.
mode_t grantedBy(mode_t mode, bool owner, bool member)
{
    return (owner ? mode >> 6 : member ? mode >> 3 : mode) & 7;
}

bool userIsMember(uid_t user, gid_t group)
{
    const passwd *account = getpwuid(user);
    if (!account)
        return false;
    int count = 0;
    getgrouplist(account->pw_name, account->pw_gid, nullptr, &count);
    std::vector<gid_t> groups(std::size_t(count) + 1);
    count = int(groups.size());
    if (getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0)
        return false;
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

bool processIsMember(gid_t group)
{
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    return getegid() == group || (count > 0 && getgroups(count, groups.data()) == count &&
                                  std::find(groups.begin(), groups.end(), group) != groups.end());
}

// Whether a file of the old one's mode but of another owner or group, made's, grants everyone
// what the old file grants: its owner, this user, the members of either group, and the rest.
// A set-ID file would run as another user or group, and an access control list names users and
// groups beside an owner and a group that would be others.
bool grantsTheSame(const struct stat &old, const struct stat &made, bool accessControlList)
{
    const mode_t mode = old.st_mode;
    const bool owner = made.st_uid != old.st_uid, group = made.st_gid != old.st_gid;
    if (accessControlList || (owner && (mode & S_ISUID)) || (group && (mode & S_ISGID)))
        return false;
    const mode_t owners = grantedBy(mode, true, false);
    if (owner && (grantedBy(mode, false, userIsMember(old.st_uid, made.st_gid)) != owners ||
                  grantedBy(mode, false, processIsMember(old.st_gid)) != owners))
        return false;
    return !group || grantedBy(mode, false, true) == grantedBy(mode, false, false);
}

// What a call that fills a buffer gives, asked first for its size: a list of attribute names,
// an attribute's value. The size is asked again when it grew in between.
template <class Call> bool readSized(Call call, QByteArray *bytes)
{
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return false;
        bytes->resize(int(size));
        const ssize_t n = call(bytes->data(), std::size_t(size));
        if (n >= 0) {
            bytes->resize(int(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The names in a list that listxattr gives, each ending in a zero byte.
QList<QByteArray> namesIn(const QByteArray &list)
{
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    return names;
}

constexpr char kAccessControlList[] = "system.posix_acl_access";

QString attributeNamed(const QByteArray &name)
{
    return name == kAccessControlList ? QStringLiteral("the access control list")
                                      : QStringLiteral("the extended attribute %1")
                                            .arg(quotedLine(QString::fromLocal8Bit(name)));
}

} // namespace

bool FileReplacement::open(QString *error)
{
    target_ = followLinks(QFile::encodeName(path_));
    if (target_.isEmpty())
        return fail(error);
    struct stat old;
    replacing_ = ::stat(target_.constData(), &old) == 0;
    if (!replacing_ && errno != ENOENT)
        return fail(error);
    if (replacing_ && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return fail(error);
    }
    if (replacing_ && ::access(target_.constData(), W_OK) != 0)
        return fail(error);
    const QByteArray folder = folderPrefixOf(target_);
    if (replacing_ && stickyBitForbidsReplacing(folder, old))
        return refuse(QStringLiteral("the folder %1 has the sticky bit, by which only the "
                                     "file's owner may replace it")
                          .arg(folderNamed(folder)),
                      error);
    if (!makeNewFile(folder, error))
        return false;
    if (!replacing_)
        return true;
    mode_ = old.st_mode & 07777;
    return keepOwner(old, error) && keepAttributes(error) && keepMode(error);
}

bool FileReplacement::makeNewFile(const QByteArray &folder, QString *error)
{
    // Beside an old file, the new one is the process's alone until it has the old one's mode.
    for (int attempt = 1; fd_ < 0; ++attempt) {
        temporary_ = newNameIn(folder);
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     replacing_ ? 0600 : 0666);
        if (fd_ >= 0)
            break;
        temporary_.clear();
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return refuse(QStringLiteral("the folder %1 cannot be written (%2)")
                              .arg(folderNamed(folder), errnoText()),
                          error);
        if (errno != EEXIST || attempt == kMaxNameAttempts)
            return fail(error);
    }
    return true;
}

bool FileReplacement::keepOwner(const struct stat &old, QString *error)
{
    // The owner first, since a change of owner clears the set-user-ID and set-group-ID bits;
    // the group alone where the owner cannot be given, nothing where neither can.
    if (fchown(fd_, old.st_uid, old.st_gid) == 0)
        return true;
    fchown(fd_, uid_t(-1), old.st_gid);
    // The new file is then the process's, or of its group: taken only when everyone's access
    // stays as it was.
    struct stat made;
    if (fstat(fd_, &made) != 0)
        return refuse(errnoText(), error);
    const bool list = ::getxattr(target_.constData(), kAccessControlList, nullptr, 0) >= 0;
    if (grantsTheSame(old, made, list))
        return true;
    return refuse(made.st_uid != old.st_uid
                      ? QStringLiteral("its owner cannot be kept, and a file of this user's "
                                       "would change who may read or write it")
                      : QStringLiteral("its group cannot be kept, and a file of this user's "
                                       "group would change who may read or write it"),
                  error);
}

// Attributes are set only where they differ: a label that the system gives every new file
// (security.selinux) may be set again by none but the system.
bool FileReplacement::keepAttributes(QString *error)
{
    QByteArray list;
    if (!readSized([&](char *to, std::size_t n) { return ::listxattr(target_.constData(), to, n); },
                   &list) &&
        errno != ENOTSUP)
        return refuse(
            QStringLiteral("its extended attributes cannot be read (%1)").arg(errnoText()), error);
    const QList<QByteArray> names = namesIn(list);
    for (const QByteArray &name : names) {
        QByteArray value, now;
        const char *key = name.constData();
        if (!readSized([&](char *to,
                           std::size_t n) { return ::getxattr(target_.constData(), key, to, n); },
                       &value)) {
            if (errno == ENODATA) // gone since it was listed
                continue;
            return refuse(
                QStringLiteral("%1 cannot be kept (%2)").arg(attributeNamed(name), errnoText()),
                error);
        }
        if (readSized([&](char *to, std::size_t n) { return ::fgetxattr(fd_, key, to, n); },
                      &now) &&
            now == value)
            continue;
        if (::fsetxattr(fd_, key, value.constData(), std::size_t(value.size()), 0) != 0)
            return refuse(
                QStringLiteral("%1 cannot be kept (%2)").arg(attributeNamed(name), errnoText()),
                error);
    }
    // What the folder gives every new file, a default access control list, would widen access.
    QByteArray own;
    if (!readSized([&](char *to, std::size_t n) { return ::flistxattr(fd_, to, n); }, &own))
        return errno == ENOTSUP || refuse(errnoText(), error);
    for (const QByteArray &name : namesIn(own)) {
        if (!names.contains(name) && ::fremovexattr(fd_, name.constData()) != 0 && errno != ENODATA)
            return refuse(
                QStringLiteral("%1 that the folder gives a new file cannot be taken off (%2)")
                    .arg(attributeNamed(name), errnoText()),
                error);
    }
    return true;
}

bool FileReplacement::keepMode(QString *error)
{
    return fchmod(fd_, mode_) == 0 || refuse(errnoText(), error);
}

bool FileReplacement::commit(QString *error)
{
    // A write clears the set-ID bits and the capabilities of a file: the mode and the
    // attributes are given again. The content is on the disk before the name leads to it; a
    // file system that cannot sync says so with EINVAL.
    if (replacing_ && (!keepAttributes(error) || !keepMode(error)))
        return false;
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
    *error = QStringLiteral("%1: %2").arg(quotedLine(path_), errnoText());
    return false;
}

bool FileReplacement::refuse(const QString &why, QString *error)
{
    cancel();
    *error = QStringLiteral("%1: %2").arg(quotedLine(path_), why);
    return false;
}
