#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"

#include <QFile>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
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

} // namespace

int runScript(const Plugin &plugin, const QString &file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        reportError(QStringLiteral("%1: %2").arg(file, source.errorString()));
        return ExitFailed;
    }
    const QString program = QString::fromUtf8(source.readAll());

    ignoreWriteSignals();
    QString writeError;
    QScriptEngine engine;
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"),
                                      engine.newFunction(print, &writeError));

    const QScriptSyntaxCheckResult syntax = QScriptEngine::checkSyntax(program);
    if (syntax.state() != QScriptSyntaxCheckResult::Valid) {
        reportError(QStringLiteral("%1:%2: %3")
                        .arg(file)
                        .arg(syntax.errorLineNumber())
                        .arg(syntax.errorMessage()));
        return ExitFailed;
    }
    engine.evaluate(program, file);
    if (!writeError.isEmpty()) {
        reportError(QStringLiteral("cannot write the output: %1").arg(writeError));
        return ExitFailed;
    }
    if (engine.hasUncaughtException()) {
        reportError(QStringLiteral("%1:%2: %3")
                        .arg(file)
                        .arg(engine.uncaughtExceptionLineNumber())
                        .arg(engine.uncaughtException().toString()));
        return ExitFailed;
    }
    return ExitOk;
}
