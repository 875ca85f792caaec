#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <sys/types.h>

// While the flag is zero, a read or write waits for its file as long as it takes; once a
// signal handler has set it, the waiting ends (within a fraction of a second) in an error.
using StopFlag = const volatile std::sig_atomic_t *;

// Waits until fd is ready for `events`; false once *stop is set. Without a flag, or on a
// regular file, it returns at once and the read or write itself waits.
bool waitUnlessStopped(int fd, short events, StopFlag stop);

// Writes all n bytes to fd, waiting for it when it is full, non-blocking or not; false, with
// the cause in *error, when a write fails or the wait for fd is stopped.
bool writeAll(int fd, const char *bytes, std::size_t n, StopFlag stop, QString *error);

// Writes the n bytes to fd as writeAll does while *stop is unset; once it is set, goes on while
// fd takes them within graceMs in all, so that what a program had written when it was stopped
// still reaches a reader that keeps reading. The number of bytes written: fewer than n, with
// the cause in *error, when a write fails or the time is up ("interrupted").
std::size_t writeUntilStopped(int fd, const char *bytes, std::size_t n, StopFlag stop, int graceMs,
                              QString *error);

// The signals that end a program that does not handle them, and that a user, a closed terminal
// or a timer send to stop it (HUP, INT, QUIT, TERM, USR1, USR2, ALRM), go to the handler from
// now on, each blocking the others while it runs. A signal that the program was started with
// ignored, as nohup leaves SIGHUP, stays ignored. With `restart`, a call of the system that the
// signal interrupts goes on once the handler has returned.
void catchInterruptingSignals(void (*handler)(int), bool restart = false);

// A write to a closed pipe, or past the limit on a file's size, then fails (EPIPE, EFBIG)
// instead of ending the program at once: the program cleans up after itself before it ends.
void ignoreWriteSignals();

// Whether fd is a pipe or a FIFO that nobody reads any more, so that a write to it fails
// (EPIPE).
bool readerHasGone(int fd);

// A standard descriptor (input, output, error) that the program was started without would be
// taken by the first file that it opens, and what is meant for it would go there: each is
// taken at once by the null device, opened the wrong way round, so that reading or writing it
// fails (EBADF) as on a closed descriptor.
void holdClosedStandardDescriptors();

// Notes the descriptors that the program was started with: call first, before anything opens
// a file.
void recordStartingDescriptors();

// Whether fd was open when the program started (see recordStartingDescriptors): one that a
// path may name. The program's own descriptors (its files, its event queue) are none of the
// user's, and a path that leads to one of them is taken as the name of a closed one.
bool wasOpenAtStart(int fd);

// The descriptor of this process that the path leads to through the system's table of open
// descriptors, as /dev/stdout, /dev/fd/N and /proc/self/fd/N do; -1 when it leads to none.
int descriptorNamedBy(const QByteArray &path);

// Opens the file at the path for reading, as open(2) does with O_RDONLY and O_CLOEXEC: -1, with
// errno set, when it cannot. A path that leads to a descriptor that was not open when the
// program started fails with EBADF.
int openForReading(const QString &path);

// Opens for writing the file that `found` (a descriptor opened with O_PATH) stands for, that
// same file whatever has become of its path since; a terminal does not become the controlling
// one. A FIFO waits for its reader until *stop is set, which ends the wait in -1 with errno
// EINTR. Otherwise as open(2).
int reopenForWriting(int found, StopFlag stop);

// The system's text for an error number, errno's when none is given.
QString errnoText(int cause = errno);

// The whole of the file at path, reading at most limit + 1 bytes, so that a device or a pipe
// without end (/dev/zero) is refused like a file that is too large. False, with a message that
// names the file (and the limit, when that is the cause), when it cannot be read or holds more
// than limit bytes. A pipe, a FIFO or a terminal is waited for until *stop is set, which ends
// the reading as an error ("interrupted"), the opening of a FIFO without a writer included.
bool readBoundedFile(const QString &path, qint64 limit, QByteArray *content, QString *error,
                     StopFlag stop = nullptr);
// The same of standard input, named "<stdin>" in the messages; when it is non-blocking, it is
// waited for as one that blocks.
bool readBoundedStandardInput(qint64 limit, QByteArray *content, QString *error,
                              StopFlag stop = nullptr);

// A file's new content, written into a new file beside it that takes the old one's place on
// commit(), in one step: a reader finds the old content or the new one, whole. The new file has
// the old one's mode and extended attributes, its access control list among them, and its owner
// and group where the process may give them; a file that did not exist is made as open(2)
// makes one. A symbolic link is followed to the file it leads to, and stays; a hard link to the
// old file keeps the old content. Without a commit, the old file stays as it was and the new
// one goes.
class FileReplacement
{
public:
    explicit FileReplacement(const QString &path) : path_(path) {}
    ~FileReplacement() { cancel(); }
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Makes the new file; false, with a message that names the path and what stands in the way,
    // when the old one may not be written, the new one cannot be made beside it or put in its
    // place (the folder cannot be written, or its sticky bit keeps another user's file), or
    // the old one's attributes cannot be kept. Where the owner or the group cannot be given,
    // the new file, this user's or of this user's group, is refused when it would change who
    // may read or write it.
    bool open(QString *error);
    // Where the new content is written, once open.
    int handle() const { return fd_; }
    // Gives the new file the old one's attributes and mode again, which the writes may have
    // cut (capabilities, set-ID bits), and puts it in the old one's place; false, with a
    // message, when it cannot.
    bool commit(QString *error);
    void cancel();

private:
    // The steps of open(), each false with the message, and the new file gone, when it fails.
    bool makeNewFile(const QByteArray &folder, QString *error);
    bool keepOwner(const struct stat &old, QString *error);
    bool keepAttributes(QString *error);
    bool keepMode(QString *error);
    // The message: the path and errno's text; refuse() gives the cause, and lets the new file go.
    bool fail(QString *error);
    bool refuse(const QString &why, QString *error);

    QString path_;
    QByteArray target_; // the file that is replaced, links followed
    QByteArray temporary_;
    bool replacing_ = false; // whether there was a file to replace
    mode_t mode_ = 0;        // the old file's, set-ID bits included
    int fd_ = -1;
};
