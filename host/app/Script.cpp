#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"
#include "ScriptOutput.h"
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

// The line, from 1, on which the unit at `position` of the program stands, its lines ending
// as the engine ends them: in LF, CRLF, a lone CR, U+2028 or U+2029.
int lineAt(QStringView program, int position)
{
    int line = 1;
    for (int i = 0; i < position; ++i) {
        const char16_t c = program[i].unicode();
        if (c == u'\n' || c == u'\x2028' || c == u'\x2029' ||
            (c == u'\r' && (i + 1 == program.size() || program[i + 1] != u'\n')))
            ++line;
    }
    return line;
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

// The end of a script: what it printed goes out, then its error (when it failed), and then why
// the output could not be written (when it could not), or that a signal interrupted it.
int concludeScript(ScriptOutput &output, const QString &failure)
{
    output.flush();
    if (ScriptWatch::signal()) {
        reportError(QStringLiteral("interrupted"));
        return ExitSignalBase + ScriptWatch::signal();
    }
    if (!failure.isEmpty())
        reportError(failure);
    if (!output.error().isEmpty())
        return reportOutputFailure(output.error());
    return failure.isEmpty() ? ExitOk : ExitFailed;
}

} // namespace

int runScript(const Plugin &plugin, const QString &file)
{
    QByteArray source;
    QString error;
    if (!readBoundedFile(file, kMaxScriptOrSettingsBytes, &source, &error)) {
        reportError(error);
        return ExitFailed;
    }
    const QString program = QString::fromUtf8(source);
    source.clear();
    // The engine drops every U+FEFF from a script, but not from the source of its functions,
    // which then no longer matches their place in it: their text comes out cut, and running
    // them can crash the engine. A byte-order mark at the start is gone with the decoding.
    const int mark = program.indexOf(QChar(0xFEFF));
    if (mark >= 0) {
        reportError(QStringLiteral("%1:%2: a U+FEFF past the start, which the script engine "
                                   "drops; write \\uFEFF in a string or leave it out")
                        .arg(quotedLine(file))
                        .arg(lineAt(program, mark)));
        return ExitFailed;
    }

    if (!engineCanStart()) {
        reportError(QStringLiteral("the script engine needs about 2.1 GiB of address space, "
                                   "more than the limit on it leaves"));
        return ExitFailed;
    }
    ScriptOutput output(ScriptWatch::stopFlag());
    QScriptEngine engine;
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"), newPrintFunction(&engine, &output));
    ScriptWatch watch;
    watch.watch(&engine, &output);

    // The engine parses the whole program before it runs any of it: a syntax error is an
    // exception from which nothing has run. (Its syntax checker is not used: nesting some
    // sixty deep makes it write past its memory.)
    QString failure;
    int line = 0;
    try {
        engine.evaluate(program, file);
        if (engine.hasUncaughtException() && output.error().isEmpty()) {
            // The engine places the end of the input on a line of its own after the last line
            // end, the file's last line to its reader.
            line = qMin(engine.uncaughtExceptionLineNumber(),
                        lineAt(program, qMax(0, program.size() - 1)));
            const QScriptValue thrown = engine.uncaughtException();
            engine.clearExceptions();
            failure = QStringLiteral("%1:%2: %3")
                          .arg(quotedLine(file))
                          .arg(line)
                          .arg(quotedLine(exceptionText(engine, thrown)));
        }
    } catch (const std::bad_alloc &) {
        // The text of what was thrown can be too large to be had: what the script printed goes
        // out before the guard's message.
        output.flush();
        throw ScriptOutOfMemory(file, line);
    }
    return concludeScript(output, failure);
}
