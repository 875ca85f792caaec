#include "Commands.h"
#include "CsvTable.h"
#include "FileIo.h"
#include "Plugin.h"
#include "RunLog.h"

#include <pelquora/MainUI.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The signals that end a program that does not handle them, and that a user, a closed terminal
// or a timer send to stop it: each interrupts the run, which cleans up after itself.
constexpr int kInterruptingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                        SIGUSR1, SIGUSR2, SIGALRM};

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

// A signal that the program was started with ignored, as nohup leaves SIGHUP, stays ignored.
void installSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int signal : kInterruptingSignals)
        sigaddset(&sa.sa_mask, signal);
    for (int signal : kInterruptingSignals) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(signal, &sa, nullptr);
    }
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

    ~Input()
    {
        if (owned && fd >= 0)
            ::close(fd);
    }

    bool open(const QString &path, QString *error)
    {
        if (path.isEmpty() || path == QLatin1String("-")) {
            fd = STDIN_FILENO;
            name = QStringLiteral("<stdin>");
        } else {
            name = path;
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                *error = QStringLiteral("%1: %2").arg(path, errnoText());
                return false;
            }
            owned = true;
        }
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            size = st.st_size;
        return true;
    }
};

// Where the table goes: standard output, also as "-"; a descriptor that the path names
// (/dev/stdout, /dev/fd/N), written into where it stands, so that what is before it stays; a
// regular file, or one that does not exist yet, replaced only once the run has succeeded; or
// anything else that exists (a FIFO, a terminal, the null device), which cannot be replaced and
// is written straight into. The file whose type is looked at is the one that is opened.
struct Output
{
    int fd = STDOUT_FILENO;
    std::unique_ptr<QSaveFile> replacement;
    bool owned = false;

    ~Output()
    {
        if (owned)
            ::close(fd);
    }

    bool open(const QString &path, StopFlag stop, QString *error)
    {
        if (path.isEmpty() || path == QLatin1String("-"))
            return true;
        const QByteArray name = QFile::encodeName(path);
        const int named = descriptorNamedBy(name);
        if (named >= 0) {
            const int flags = fcntl(named, F_GETFL);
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
        replacement = std::make_unique<QSaveFile>(path);
        if (!replacement->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("%1: %2").arg(path, replacement->errorString());
            return false;
        }
        fd = replacement->handle();
        return true;
    }

    static bool fail(const QString &path, int cause, QString *error)
    {
        errno = cause;
        *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return false;
    }

    // After a failed run, a file that was there stays as it was.
    void cancel()
    {
        if (replacement)
            replacement->cancelWriting();
    }

    bool commit(QString *error)
    {
        if (replacement && !replacement->commit()) {
            *error =
                QStringLiteral("%1: %2").arg(replacement->fileName(), replacement->errorString());
            return false;
        }
        return true;
    }
};

} // namespace

int runAction(const Plugin &plugin, const RunOptions &options)
{
    ignoreWriteSignals();
    QString error;
    XMLNode node;
    ActionItem *prototype = loadAction(plugin, options.action, &node, &error);
    if (!prototype) {
        reportError(error);
        return ExitFailed;
    }

    GlobalParameters context(options.workDir.isEmpty() ? QDir::tempPath() : options.workDir);
    QStringList settingWarnings;
    std::unique_ptr<ActionItem> action(buildAction(*prototype, node, &context, &settingWarnings));

    // A signal also ends a wait for input or for a reader of the output, from the header on;
    // it is the cause of a failure then.
    installSignals();
    const auto failBeforeRun = [](const QString &why) {
        reportError(interrupted ? QStringLiteral("interrupted") : why);
        return interrupted ? ExitSignalBase + interrupted : ExitFailed;
    };
    Input input, pin1Input;
    if (!input.open(options.input, &error) ||
        (!options.pin1.isEmpty() && !pin1Input.open(options.pin1, &error)))
        return failBeforeRun(error);
    CsvSource rows(input.fd, input.name, &context, input.size);
    rows.stopWhen(&interrupted);
    std::unique_ptr<CsvSource> pin1Rows;
    if (!rows.open(options.types, options.sortedBy, options.sortType))
        return failBeforeRun(rows.error());
    if (pin1Input.fd >= 0) {
        pin1Rows =
            std::make_unique<CsvSource>(pin1Input.fd, pin1Input.name, &context, pin1Input.size);
        pin1Rows->stopWhen(&interrupted);
        if (!pin1Rows->open({}, QString(), 'A'))
            return failBeforeRun(pin1Rows->error());
    }

    Output output;
    if (!output.open(options.output, &interrupted, &error))
        return failBeforeRun(error);
    CsvSink sink(output.fd, &context);
    sink.stopWhen(&interrupted);

    const char *typeName = action->getTypeName();
    RunLog runLog(typeName);
    // The failure that the host has seen itself: a signal, bad input or a failed write.
    const auto hostFailure = [&]() -> QString {
        if (interrupted)
            return QStringLiteral("interrupted");
        if (!rows.error().isEmpty())
            return rows.error();
        if (pin1Rows && !pin1Rows->error().isEmpty())
            return pin1Rows->error();
        if (!sink.error().isEmpty())
            return QStringLiteral("cannot write %1: %2")
                .arg(options.output.isEmpty() ? QStringLiteral("the output") : options.output,
                     sink.error());
        return QString();
    };
    int errors = 0;
    MainUI::setLogHandler([&](int level, const QString &text) {
        // What the action says after such a failure follows from it (an input cut short looks
        // like its end), and the cause is reported on its own at the end.
        if (!hostFailure().isEmpty())
            return;
        if (level == MainUI::LogError)
            ++errors;
        runLog.message(level, text);
    });
    for (const QString &warning : settingWarnings)
        MainUI::addLog(MainUI::LogWarning, warning);

    action->connectInPin(0, &rows, &rows);
    if (pin1Rows)
        action->connectInPin(1, pin1Rows.get(), pin1Rows.get());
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
            runLog.progress(action->computeCompletion(), sink.rows());
    }
    action->close();
    const bool actionFailed = action->errorFlag != 0;
    // A table without rows still has its columns, when the action has set them.
    if (!actionFailed && context.runState == GlobalParameters::Running)
        sink.writeHeaderOnly(*action->getOutputRowForOutputPin(0));
    action.reset();
    sink.finish();
    runLog.finish(interrupted != 0);
    MainUI::setLogHandler(nullptr);
    stopOnSignal(nullptr);

    QString failure = hostFailure();
    int code = ExitFailed;
    // The action has failed the run after looking for an order of its input that nobody
    // declared: it may have failed for want of it.
    bool orderWanted = false;
    if (interrupted) {
        code = ExitSignalBase + interrupted;
    } else if (failure.isEmpty() &&
               (actionFailed || context.runState != GlobalParameters::Running)) {
        failure = errors > 0 ? QString()
                             : QStringLiteral("%1: the run failed").arg(QLatin1String(typeName));
        orderWanted = options.sortedBy.isEmpty() && rows.sortInfosWereRead();
    } else if (failure.isEmpty()) {
        code = ExitOk;
    }

    if (code != ExitOk) {
        if (!failure.isEmpty())
            reportError(failure);
        if (orderWanted)
            reportError(QStringLiteral("the action looked for the order of its input, and none was "
                                       "declared: if the input is sorted, say so with --sorted-by "
                                       "COLUMN"));
        output.cancel();
        return code;
    }
    if (!output.commit(&error)) {
        reportError(error);
        return ExitFailed;
    }
    return ExitOk;
}
