#include "Commands.h"

#include <QFile>
#include <csignal>
#include <cstdio>

void reportError(const QString &text)
{
    std::fprintf(stderr, "pelquora-host: %s\n", text.toUtf8().constData());
}

void ignoreWriteSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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
