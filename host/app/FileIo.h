#pragma once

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
