#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"
#include "ScriptSource.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// What a script prints, on its way to standard output in blocks. On a terminal each line goes
// out as it is printed, for whoever watches it. Once a write has failed nothing more is
// written, and error() tells why.
class ScriptOutput
{
public:
    ScriptOutput() : terminal_(isatty(STDOUT_FILENO)) {}

    // False once a write has failed.
    bool append(const QByteArray &line)
    {
        pending_ += line;
        return (pending_.size() < kBlock && !terminal_) || flush();
    }
    bool flush()
    {
        if (error_.isEmpty())
            writeAll(STDOUT_FILENO, pending_.constData(), std::size_t(pending_.size()), nullptr,
                     &error_);
        pending_.clear();
        return error_.isEmpty();
    }
    QString error() const { return error_; }

private:
    static constexpr int kBlock = 1 << 16;
    const bool terminal_;
    QByteArray pending_;
    QString error_;
};

// Prints the arguments as one line into the ScriptOutput. A failed write ends the script.
QScriptValue print(QScriptContext *context, QScriptEngine *engine, void *output)
{
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i)
        parts.append(context->argument(i).toString());
    if (!static_cast<ScriptOutput *>(output)->append(parts.join(QLatin1Char(' ')).toUtf8() + '\n'))
        engine->abortEvaluation();
    return engine->undefinedValue();
}

// The engine reserves 2 GiB of address space for the code it compiles when it starts, and
// crashes when it cannot have them. Beyond them it needs some more for its own data: with the
// program's own, about 2.1 GiB in all.
constexpr std::size_t kEngineReservation = std::size_t(2048 + 32) << 20;

// Whether the engine's reservation can be had now: under a lower limit on the address space
// (ulimit -v) it cannot.
bool engineCanStart()
{
    void *room = ::mmap(nullptr, kEngineReservation, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, kEngineReservation);
    return true;
}

// The words of the uncaught exception: its text, or for a value without one (throw "",
// throw []), that a value was thrown and the value as JSON writes it, objects without their
// properties (the engine adds its own to a thrown one).
QString exceptionText(QScriptEngine &engine, const QScriptValue &thrown)
{
    QString text = thrown.toString();
    if (!text.isEmpty())
        return text;
    if (thrown.isString()) {
        text = QStringLiteral("\"\"");
    } else {
        QScriptValue stringify = engine.globalObject()
                                     .property(QStringLiteral("JSON"))
                                     .property(QStringLiteral("stringify"));
        const QScriptValue json =
            stringify.call(QScriptValue(), QScriptValueList{thrown, engine.newArray()});
        text = json.isString() ? json.toString() : QStringLiteral("an object");
    }
    return QStringLiteral("uncaught exception: %1").arg(text);
}

// The message of an uncaught exception, placed on the line that the engine gives. On none
// (line 0) it places the exception that ends its parsing of a script too large for it: a flat
// literal of some hundreds of thousands of elements, or as many terms of one sum.
QString placeFailure(const QString &file, QStringView program, int line, const QString &text)
{
    if (line <= 0)
        return QStringLiteral("%1: too large for the script engine to parse (%2)").arg(file, text);
    // The engine places the end of the input on a line of its own after the last line end,
    // the file's last line to its reader.
    line = qMin(line, lineAt(program, qMax(0, int(program.size()) - 1)));
    return QStringLiteral("%1:%2: %3").arg(file, QString::number(line), text);
}

} // namespace

int runScript(const Plugin &plugin, const QString &path)
{
    ScriptSource script;
    QString error;
    if (!readScript(path, &script, &error)) {
        reportError(error);
        return ExitFailed;
    }
    const QString &file = script.name;
    const QString &program = script.program;

    if (!engineCanStart()) {
        reportError(QStringLiteral("the script engine needs about 2.1 GiB of address space, "
                                   "more than the limit on it leaves"));
        return ExitFailed;
    }
    ScriptOutput output;
    QScriptEngine engine;
    guardRunTimeCode(&engine);
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"), engine.newFunction(print, &output));

    // The engine parses the whole program before it runs any of it: most syntax errors are an
    // exception from which nothing has run. But the error of a regular expression literal, and
    // "Expression too deep", are raised only when the code is reached, after the lines before
    // it have run. (Its syntax checker is not used: nesting some sixty deep makes it write
    // past its memory.)
    engine.evaluate(program, file);
    QString failure;
    if (engine.hasUncaughtException() && output.error().isEmpty()) {
        const int line = engine.uncaughtExceptionLineNumber();
        const QScriptValue thrown = engine.uncaughtException();
        engine.clearExceptions();
        failure = placeFailure(file, program, line, exceptionText(engine, thrown));
    }
    if (!output.flush())
        return reportOutputFailure(output.error());
    if (!failure.isEmpty()) {
        reportError(failure);
        return ExitFailed;
    }
    return ExitOk;
}
