#include "Commands.h"
#include "CsvTable.h"
#include "FileIo.h"
#include "Plugin.h"
#include "RunLog.h"

#include <pelquora/MainUI.h>
#include <pelquora/MessageQuotes.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The signal that has interrupted the run, or 0.
volatile std::sig_atomic_t interrupted = 0;
// The run state that a signal changes; a lock-free atomic, so the handler may store it.
std::atomic<int> *signalledState = nullptr;

void onSignal(int signal)
{
    interrupted = signal;
    if (signalledState)
        signalledState->store(GlobalParameters::Stopped);
}

// From now on a signal also stops the run that *state drives; null: no run.
void stopOnSignal(std::atomic<int> *state)
{
    signalledState = state;
    if (state && interrupted)
        state->store(GlobalParameters::Stopped);
}

// An input file and its size, or standard input.
struct Input
{
    int fd = -1;
    qint64 size = -1;
    QString name;
    bool owned = false;
    struct stat opened = {}; // what fd reads

    ~Input()
    {
        if (owned && fd >= 0)
            ::close(fd);
    }

    bool open(const QString &path, QString *error)
    {
        if (isStandardStream(path)) {
            fd = STDIN_FILENO;
            name = QStringLiteral("<stdin>");
        } else {
            name = path;
            fd = openForReading(path);
            if (fd < 0) {
                *error = QStringLiteral("%1: %2").arg(quotedLine(path), errnoText());
                return false;
            }
            owned = true;
        }
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
            size = opened.st_size;
        return true;
    }

    // Whether this input and the other, both open, read one stream, each taking what the other
    // does not: one descriptor, or one file that is not a regular one (a pipe, a terminal)
    // reached by two names, such as "-" and /dev/stdin. A regular file opened twice is read
    // whole by each.
    bool sharesStreamWith(const Input &other) const
    {
        return fd == other.fd || (opened.st_dev == other.opened.st_dev &&
                                  opened.st_ino == other.opened.st_ino && !S_ISREG(opened.st_mode));
    }
};

// Where the table goes: standard output, also as "-"; a descriptor that the path names
// (/dev/stdout, /dev/fd/N) and that the program was started with, written into where it
// stands, so that what is before it stays; a regular file, or one that does not exist yet,
// replaced only once the run has succeeded (as FileReplacement replaces a file); or anything
// else that exists (a FIFO, a terminal, the null device), which cannot be replaced and is
// written straight into. The file whose type is looked at is the one that is opened.
struct Output
{
    int fd = STDOUT_FILENO;
    std::unique_ptr<FileReplacement> replacement;
    bool owned = false;

    ~Output()
    {
        if (owned)
            ::close(fd);
    }

    bool open(const QString &path, StopFlag stop, QString *error)
    {
        if (isStandardStream(path))
            return true;
        const QByteArray name = QFile::encodeName(path);
        const int named = descriptorNamedBy(name);
        if (named >= 0) {
            const int flags = wasOpenAtStart(named) ? fcntl(named, F_GETFL) : -1;
            if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
                return fail(path, EBADF, error);
            fd = named;
            return true;
        }
        const int found = ::open(name.constData(), O_PATH | O_CLOEXEC);
        struct stat st;
        if (found >= 0 && fstat(found, &st) == 0 && !S_ISREG(st.st_mode)) {
            fd = reopenForWriting(found, stop);
            const int cause = errno;
            ::close(found);
            if (fd < 0)
                return fail(path, cause, error);
            owned = true;
            return true;
        }
        if (found >= 0)
            ::close(found);
        replacement = std::make_unique<FileReplacement>(path);
        if (!replacement->open(error))
            return false;
        fd = replacement->handle();
        return true;
    }

    static bool fail(const QString &path, int cause, QString *error)
    {
        *error = QStringLiteral("%1: %2").arg(quotedLine(path), errnoText(cause));
        return false;
    }

    // After a failed run, a file that was there stays as it was.
    void cancel()
    {
        if (replacement)
            replacement->cancel();
    }

    bool commit(QString *error) { return !replacement || replacement->commit(error); }
};

// A failure before the run has begun; a signal is its cause when one has come.
int failBeforeRun(const QString &why)
{
    reportError(interrupted ? QStringLiteral("interrupted") : why);
    return interrupted ? ExitSignalBase + interrupted : ExitFailed;
}

// The run's tables: its input, the table of pin 1 when one is given, and its output.
struct RunFiles
{
    Input input, pin1Input;
    std::unique_ptr<CsvSource> rows, pin1Rows;
    Output output;
    std::unique_ptr<CsvSink> sink;

    // Opens the inputs; each waits for its file until a signal comes. False, with the message
    // in *error, when one of them fails.
    bool openInputs(const RunOptions &options, QString *error)
    {
        return input.open(options.input, error) &&
               (options.pin1.isEmpty() || pin1Input.open(options.pin1, error));
    }

    // Whether the two inputs would split one stream between them.
    bool inputsShareAStream() const
    {
        return pin1Input.fd >= 0 && input.sharesStreamWith(pin1Input);
    }

    // Reads the open inputs' headers, then opens the output, which waits for its file until a
    // signal comes. False, with the message in *error, when one of them fails.
    bool open(const RunOptions &options, GlobalParameters *context, QString *error)
    {
        rows = std::make_unique<CsvSource>(input.fd, input.name, context, input.size);
        rows->stopWhen(&interrupted);
        if (!rows->open(options.types, options.sortedBy, options.sortType)) {
            *error = rows->error();
            return false;
        }
        if (pin1Input.fd >= 0) {
            pin1Rows =
                std::make_unique<CsvSource>(pin1Input.fd, pin1Input.name, context, pin1Input.size);
            pin1Rows->stopWhen(&interrupted);
            if (!pin1Rows->open({}, QString(), 'A')) {
                *error = pin1Rows->error();
                return false;
            }
        }
        if (!output.open(options.output, &interrupted, error))
            return false;
        sink = std::make_unique<CsvSink>(output.fd, context);
        sink->stopWhen(&interrupted);
        return true;
    }

    // The failure of an input: bad input, or memory that a row could not have.
    QString inputError() const
    {
        if (!rows->error().isEmpty())
            return rows->error();
        return pin1Rows ? pin1Rows->error() : QString();
    }

    // Whether the host has seen a failure itself: a signal, bad input or a failed write.
    bool hostFailed() const
    {
        return interrupted || !inputError().isEmpty() || !sink->error().isEmpty();
    }
};

// What the action made of the run.
struct Outcome
{
    const char *action = nullptr; // its type name
    bool failed = false;          // it has failed, or the run has been stopped
    int errorMessages = 0;        // the messages it has given at the error level
    // One of them speaks of the order of its input: it may have failed for want of one.
    bool orderWanted = false;
    // One of them misses a column that a language hint names when its setting is left out.
    bool hintColumnMissing = false;
};

// The host does not see what the action looks at in its input: the action's own words tell
// whether it wanted the input sorted.
bool speaksOfAnOrder(const QString &message)
{
    return message.contains(QLatin1String("sorted"), Qt::CaseInsensitive);
}

// Nor does it see which settings name the columns that the action looks for: the action's own
// words tell when the column it missed is one that a language hint names by default.
bool missesAHintColumn(const QString &message)
{
    for (const char *column : {"content-language", "tld-hint", "langTag"}) {
        if (message.contains(
                QStringLiteral("Cannot find column '%1' on pin 0.").arg(QLatin1String(column))))
            return true;
    }
    return false;
}

// Runs the action on the open tables, its messages and progress on the run log, and ends with
// the output flushed and the action closed and gone.
Outcome drive(std::unique_ptr<ActionItem> action, const QStringList &settingWarnings,
              RunFiles &files, const RunOptions &options, GlobalParameters &context)
{
    CsvSource &rows = *files.rows;
    CsvSink &sink = *files.sink;
    Outcome outcome;
    outcome.action = action->getTypeName();
    RunLog runLog(outcome.action, files.output.fd);
    MainUI::setLogHandler([&](int level, const QString &text) {
        // What the action says after such a failure follows from it (an input cut short looks
        // like its end), and the cause is reported on its own at the end.
        if (files.hostFailed())
            return;
        if (level == MainUI::LogError) {
            ++outcome.errorMessages;
            outcome.orderWanted = outcome.orderWanted || speaksOfAnOrder(text);
            outcome.hintColumnMissing = outcome.hintColumnMissing || missesAHintColumn(text);
            noteFailureReported();
        }
        runLog.message(level, text);
    });
    for (const QString &warning : settingWarnings)
        MainUI::addLog(MainUI::LogWarning, warning);

    action->connectInPin(0, &rows, &rows);
    if (files.pin1Rows)
        action->connectInPin(1, files.pin1Rows.get(), files.pin1Rows.get());
    action->connectOutPin(&sink);
    // When only the columns are wanted, the header alone is written. An action that knows its
    // columns only at the end of its input runs in full; any other is told that the columns
    // are wanted, and the rows that it writes all the same (a placeholder, or all of them) are
    // left out.
    bool columnsNeedWholeTable = false;
    action->fullTableRequiredToComputeMetas(0, &columnsNeedWholeTable);
    action->setMustComputeFull(!options.columnsOnly || columnsNeedWholeTable);
    if (options.columnsOnly)
        sink.dropRows();
    context.runState = GlobalParameters::Running;
    stopOnSignal(&context.runState);

    action->init();
    action->setRunFunction();
    for (quint64 steps = 0;; ++steps) {
        if (context.runState != GlobalParameters::Running)
            break;
        if (action->step())
            break;
        if ((steps & 1023) == 0)
            runLog.progress(action->computeCompletion(), rows.rowsRead(), sink.rows());
    }
    action->close();
    outcome.failed = action->errorFlag != 0 || context.runState != GlobalParameters::Running;
    // A table without rows still has its columns, when the action has set them.
    if (!outcome.failed)
        sink.writeHeaderOnly(*action->getOutputRowForOutputPin(0));
    action.reset();
    sink.finish();
    runLog.finish(interrupted != 0);
    MainUI::setLogHandler(nullptr);
    stopOnSignal(nullptr);
    return outcome;
}

// The exit code of the run, with its messages: the output is kept only after a success.
int conclude(const Outcome &outcome, RunFiles &files, const RunOptions &options)
{
    if (!files.hostFailed() && !outcome.failed) {
        QString error;
        if (!files.output.commit(&error)) {
            reportError(error);
            return ExitFailed;
        }
        return ExitOk;
    }
    files.output.cancel();
    if (interrupted) {
        reportError(QStringLiteral("interrupted"));
        return ExitSignalBase + interrupted;
    }
    const QString inputError = files.inputError();
    if (!inputError.isEmpty()) {
        reportError(inputError);
        return ExitFailed;
    }
    if (!files.sink->error().isEmpty())
        return reportOutputFailure(files.sink->error(), files.output.fd, options.output);
    if (outcome.errorMessages == 0)
        reportError(QStringLiteral("%1: the run failed").arg(QLatin1String(outcome.action)));
    if (outcome.orderWanted && options.sortedBy.isEmpty())
        reportError(QStringLiteral("the action looked for the order of its input, and none was "
                                   "declared: if the input is sorted, say so with --sorted-by "
                                   "COLUMN"));
    if (outcome.hintColumnMissing)
        reportError(QStringLiteral("the three hint settings, httpLanguage, tldhint and langTag, "
                                   "name columns that the table must have ('content-language', "
                                   "'tld-hint' and 'langTag' when they are left out); a table "
                                   "without them needs them emptied, as in "
                                   "<%1 httpLanguage='' tldhint='' langTag=''/>")
                        .arg(QLatin1String(outcome.action)));
    return ExitFailed;
}

} // namespace

int runAction(const Plugin &plugin, const RunOptions &options)
{
    QString error;
    XMLNode node;
    ActionItem *prototype = loadAction(plugin, options.action, &node, &error);
    if (!prototype) {
        reportError(error);
        return ExitFailed;
    }

    GlobalParameters context(options.workDir.isEmpty() ? QDir::tempPath() : options.workDir);
    QStringList settingWarnings;
    std::unique_ptr<ActionItem> action(
        buildAction(plugin, *prototype, node, &context, &settingWarnings));
    if (!options.pin1.isEmpty() && action->inputPinCount < 2)
        return reportUsageError(QStringLiteral("%1 takes no table on input pin 1 (--pin1)")
                                    .arg(QLatin1String(action->getTypeName())));

    // A signal also ends a wait for input or for a reader of the output, from the header on;
    // it is the cause of a failure then.
    catchInterruptingSignals(onSignal);
    RunFiles files;
    if (!files.openInputs(options, &error))
        return failBeforeRun(error);
    if (files.inputsShareAStream())
        return reportUsageError(QStringLiteral("the input (%1) and --pin1 (%2) are one stream, "
                                               "and each would get only part of it")
                                    .arg(files.input.name, files.pin1Input.name));
    if (!files.open(options, &context, &error))
        return failBeforeRun(error);
    const Outcome outcome = drive(std::move(action), settingWarnings, files, options, context);
    return conclude(outcome, files, options);
}
