#include "Commands.h"
#include "FileIo.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

void reportError(const QString &text)
{
    std::fprintf(stderr, "pelquora-host: %s\n", text.toUtf8().constData());
}

int writeStandardOutput(const QByteArray &bytes)
{
    ignoreWriteSignals();
    QString error;
    if (writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size()), nullptr, &error))
        return ExitOk;
    reportError(QStringLiteral("cannot write the output: %1").arg(error));
    return ExitFailed;
}

bool isActionElement(const QString &actionArgument)
{
    return actionArgument.trimmed().startsWith(QLatin1Char('<'));
}

bool readActionElement(const QString &actionArgument, QString *xml, QString *source, QString *error)
{
    if (isActionElement(actionArgument)) {
        *xml = actionArgument;
        *source = QStringLiteral("the action");
        return true;
    }
    *source = actionArgument;
    QFile file(actionArgument);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(actionArgument, file.errorString());
        return false;
    }
    *xml = QString::fromUtf8(file.readAll());
    return true;
}
