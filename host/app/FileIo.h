#pragma once

#include <QByteArray>
#include <QString>
#include <csignal>
#include <cstddef>

// While the flag is zero, a read or write waits for its file as long as it takes; once a
// signal handler has set it, the waiting ends (within a fraction of a second) in an error.
using StopFlag = const volatile std::sig_atomic_t *;

// Waits until fd is ready for `events`; false once *stop is set. Without a flag, or on a
// regular file, it returns at once and the read or write itself waits.
bool waitUnlessStopped(int fd, short events, StopFlag stop);

// Writes all n bytes to fd; false, with the cause in *error, when a write fails or the wait
// for fd is stopped.
bool writeAll(int fd, const char *bytes, std::size_t n, StopFlag stop, QString *error);

// The text of errno.
QString errnoText();

// The whole of the file at path, reading at most limit + 1 bytes, so that a device or a pipe
// without end (/dev/zero) is refused like a file that is too large. False, with a message that
// names the file (and the limit, when that is the cause), when it cannot be read or holds more
// than limit bytes.
bool readBoundedFile(const QString &path, qint64 limit, QByteArray *content, QString *error);
