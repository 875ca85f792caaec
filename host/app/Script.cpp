#include "Commands.h"
#include "Plugin.h"

#include <QFile>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <cstdio>

namespace {

QScriptValue print(QScriptContext *context, QScriptEngine *engine)
{
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i)
        parts.append(context->argument(i).toString());
    std::fprintf(stdout, "%s\n", parts.join(QLatin1Char(' ')).toUtf8().constData());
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

    QScriptEngine engine;
    plugin.interface()->registerScriptFunctions(&engine, 0);
    engine.globalObject().setProperty(QStringLiteral("print"), engine.newFunction(print));

    const QScriptSyntaxCheckResult syntax = QScriptEngine::checkSyntax(program);
    if (syntax.state() != QScriptSyntaxCheckResult::Valid) {
        reportError(QStringLiteral("%1:%2: %3")
                        .arg(file)
                        .arg(syntax.errorLineNumber())
                        .arg(syntax.errorMessage()));
        return ExitFailed;
    }
    engine.evaluate(program, file);
    std::fflush(stdout);
    if (engine.hasUncaughtException()) {
        reportError(QStringLiteral("%1:%2: %3")
                        .arg(file)
                        .arg(engine.uncaughtExceptionLineNumber())
                        .arg(engine.uncaughtException().toString()));
        return ExitFailed;
    }
    return ExitOk;
}
