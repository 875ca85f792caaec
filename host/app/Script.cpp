#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Writes the arguments as one line on standard output. A failed write ends the script, with
// its cause in *writeError (a QString).
QScriptValue print(QScriptContext *context, QScriptEngine *engine, void *writeError)
{
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i)
        parts.append(context->argument(i).toString());
    const QByteArray line = parts.join(QLatin1Char(' ')).toUtf8() + '\n';
    if (!writeAll(STDOUT_FILENO, line.constData(), std::size_t(line.size()), nullptr,
                  static_cast<QString *>(writeError)))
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

    if (!engineCanStart()) {
        reportError(QStringLiteral("the script engine needs about 2.1 GiB of address space, "
                                   "more than the limit on it leaves"));
        return ExitFailed;
    }
    QString writeError;
    QScriptEngine engine;
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"),
                                      engine.newFunction(print, &writeError));

    const QScriptSyntaxCheckResult syntax = QScriptEngine::checkSyntax(program);
    if (syntax.state() != QScriptSyntaxCheckResult::Valid) {
        QString message = syntax.errorMessage();
        // The checker has no words for some errors, such as a program cut short; the engine
        // has, and parses the whole program before it runs any of it.
        if (message.isEmpty()) {
            engine.evaluate(program, file);
            message = engine.uncaughtException().toString();
        }
        reportError(
            QStringLiteral("%1:%2: %3").arg(file).arg(syntax.errorLineNumber()).arg(message));
        return ExitFailed;
    }
    engine.evaluate(program, file);
    if (!writeError.isEmpty())
        return reportOutputFailure(writeError);
    if (engine.hasUncaughtException()) {
        reportError(QStringLiteral("%1:%2: %3")
                        .arg(file)
                        .arg(engine.uncaughtExceptionLineNumber())
                        .arg(engine.uncaughtException().toString()));
        return ExitFailed;
    }
    return ExitOk;
}
