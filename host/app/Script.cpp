#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"
#include "ScriptOutput.h"
#include "ScriptSource.h"
#include "ScriptWatch.h"

#include <pelquora/MessageQuotes.h>

#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <new>
#include <sys/mman.h>

namespace {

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

// That a signal interrupted the script: the exit status for it.
int reportInterruption()
{
    reportError(QStringLiteral("interrupted"));
    return ExitSignalBase + ScriptWatch::signal();
}

// The end of a script: what it printed goes out, then its error (when it failed), and then why
// the output could not be written (when it could not), or that a signal interrupted it.
int concludeScript(ScriptOutput &output, const QString &failure)
{
    output.flush();
    if (ScriptWatch::signal())
        return reportInterruption();
    if (!failure.isEmpty())
        reportError(failure);
    if (!output.error().isEmpty())
        return reportOutputFailure(output.error());
    return failure.isEmpty() ? ExitOk : ExitFailed;
}

// The line of the file on which the uncaught exception was thrown. The engine keeps its record
// of the first exception, since the host last cleared them, that left the script's code for one
// of the engine's own functions (a toString or a getter that a built-in called, a callback of
// map), even when the script went on to catch it. An object carries the file and the line of
// its first throw, as the engine gives them, and they are taken when they are the script's own;
// code that eval ran has none, and is placed on the line of the call.
int thrownLine(const QScriptEngine &engine, const QScriptValue &thrown, const QString &file)
{
    constexpr QScriptValue::PropertyFlags kEngineGiven =
        QScriptValue::ReadOnly | QScriptValue::Undeletable;
    const QString lineNumber = QStringLiteral("lineNumber");
    const QString fileName = QStringLiteral("fileName");
    if (thrown.isObject() && thrown.propertyFlags(lineNumber) == kEngineGiven &&
        thrown.propertyFlags(fileName) == kEngineGiven &&
        thrown.property(fileName).toString() == file && thrown.property(lineNumber).isNumber())
        return thrown.property(lineNumber).toInt32();
    return engine.uncaughtExceptionLineNumber();
}

// The message of an uncaught exception, placed on the line that the engine gives. On none
// (line 0) it places the exception that ends its parsing of a script too large for it: a flat
// literal of some hundreds of thousands of elements, or as many terms of one sum.
QString placeFailure(const QString &file, QStringView program, int line, const QString &text)
{
    if (line <= 0)
        return QStringLiteral("%1: too large for the script engine to parse (%2)")
            .arg(quotedLine(file), text);
    // The engine places the end of the input on a line of its own after the last line end,
    // the file's last line to its reader.
    line = qMin(line, lineAt(program, qMax(0, int(program.size()) - 1)));
    return QStringLiteral("%1:%2: %3").arg(quotedLine(file), QString::number(line), text);
}

} // namespace

int runScript(const Plugin &plugin, const QString &path)
{
    ScriptWatch::catchSignals();
    ScriptSource script;
    QString error;
    if (!readScript(path, ScriptWatch::stopFlag(), &script, &error)) {
        if (ScriptWatch::signal())
            return reportInterruption();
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
    ScriptOutput output(ScriptWatch::stopFlag());
    QScriptEngine engine;
    guardRunTimeCode(&engine);
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"), newPrintFunction(&engine, &output));
    ScriptWatch watch;
    watch.watch(&engine, &output);

    // The engine parses the whole program before it runs any of it: most syntax errors are an
    // exception from which nothing has run. But the error of a regular expression literal, and
    // "Expression too deep", are raised only when the code is reached, after the lines before
    // it have run. (Its syntax checker is not used: nesting some sixty deep makes it write
    // past its memory.)
    QString failure;
    int line = 0;
    try {
        engine.evaluate(program, file);
        if (engine.hasUncaughtException() && output.error().isEmpty()) {
            const QScriptValue thrown = engine.uncaughtException();
            line = thrownLine(engine, thrown, file);
            engine.clearExceptions();
            failure = placeFailure(file, program, line, quotedLine(exceptionText(engine, thrown)));
        }
    } catch (const std::bad_alloc &) {
        // The text of what was thrown can be too large to be had: what the script printed goes
        // out before the guard's message.
        output.flush();
        throw ScriptOutOfMemory(file, line);
    }
    return concludeScript(output, failure);
}
