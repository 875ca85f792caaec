#pragma once

// What the tests of the real program share: file writers and a reader, the environment of every run
// of the program, a launcher that returns how the run ended and what it wrote, and a wait for the
// program to block on its input or output.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

// Under a sanitizer, the program's memory is mostly the sanitizer's, and its reserved address
// space leaves no room to limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Makes the file at `path`, or empties it, and writes `bytes` into it. Returns the path.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// The extended attributes of the file at `path`, its access control list among them, by name.
inline std::map<std::string, std::string> attributesOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::map<std::string, std::string> attributes;
    char list[4096], value[4096];
    const ssize_t n = ::listxattr(name.constData(), list, sizeof list);
    for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(list + at)) + 1) {
        const ssize_t size = ::getxattr(name.constData(), list + at, value, sizeof value);
        attributes[list + at] = size < 0 ? "(unreadable)" : std::string(value, std::size_t(size));
    }
    return attributes;
}

// The same at a path given as its bytes, which need not be UTF-8: the test's own Qt reads a
// name as UTF-8, and could not give every one.
inline void writeFileAt(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// What the file at the path holds; empty when it cannot be read.
inline std::string readFileAt(const std::string &path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(n));
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

// Polls `condition` every 10 ms; false when it is still not met after `ms`.
inline bool waitUntil(const std::function<bool()> &condition, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Waits, five seconds at most, until the program sleeps, as it does in a poll, a read or a write
// that waits for a pipe, or in the opening of a FIFO that waits for its other end. True once it
// sleeps or has gone.
inline bool waitUntilBlocked(const QProcess &p)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(p.processId()));
    return waitUntil(
        [&] {
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            stat.close();
            // The state follows the command's name, which stands in parentheses.
            const int end = line.lastIndexOf(')');
            return end < 0 || line.mid(end + 2, 1) == "S";
        },
        5000);
}

// The settings window's application warns without a private runtime folder; under the leak
// checker, the list of the system libraries' leaks it was told to ignore would follow the
// program's own messages.
inline QProcessEnvironment hostEnvironment()
{
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    environment.insert("LSAN_OPTIONS", environment.value("LSAN_OPTIONS") + ":print_suppressions=0");
    return environment;
}

// The launcher needs the program's path, which the build gives the tests that run it.
#ifdef PELQUORA_HOST

struct Result
{
    int code; // -1: the program crashed
    QString out;
    QString err;
};

// Runs `program`, the host unless another is named, with `args` in `p`, which the caller may
// have set up: its folder, its channels, an environment (hostEnvironment() when it has none).
// Sends `input`, closes the program's standard input, and waits a minute at most for the end.
// With the channels merged, `out` holds all that the program wrote.
inline Result run(QProcess &p, const QStringList &args, const QByteArray &input = {},
                  const QString &program = QStringLiteral(PELQUORA_HOST))
{
    if (p.processEnvironment().isEmpty())
        p.setProcessEnvironment(hostEnvironment());
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000)) << "still running after a minute";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline Result run(const QStringList &args, const QByteArray &input = {},
                  const QString &program = QStringLiteral(PELQUORA_HOST))
{
    QProcess p;
    return run(p, args, input, program);
}

#endif
