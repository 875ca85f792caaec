#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"

#include <pelquora/SettingsReads.h>

#include <cstdio>
#include <unistd.h>

void reportError(const QString &text)
{
    std::fprintf(stderr, "pelquora-host: %s\n", text.toUtf8().constData());
}

int reportOutputFailure(const QString &why)
{
    reportError(QStringLiteral("cannot write the output: %1").arg(why));
    return ExitFailed;
}

int writeStandardOutput(const QByteArray &bytes)
{
    ignoreWriteSignals();
    QString error;
    if (writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size()), nullptr, &error))
        return ExitOk;
    return reportOutputFailure(error);
}

bool isActionElement(const QString &actionArgument)
{
    return actionArgument.trimmed().startsWith(QLatin1Char('<'));
}

ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node, QString *error)
{
    QString xml, source;
    if (isActionElement(argument)) {
        xml = argument;
        source = QStringLiteral("the action");
    } else {
        QByteArray content;
        if (!readBoundedFile(argument, kMaxScriptOrSettingsBytes, &content, error))
            return nullptr;
        // All of it: text after a NUL is still text after the element.
        xml = QString::fromUtf8(content.constData(), content.size());
        source = argument;
    }
    QString why;
    *node = XMLNode::parseString(xml, &why);
    if (node->isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(source, why);
        return nullptr;
    }
    ActionItem *prototype = plugin.prototype(node->name());
    if (!prototype)
        *error = QStringLiteral("%1: unknown action '%2' (see 'pelquora-host list')")
                     .arg(source, node->name());
    return prototype;
}

ActionItem *buildAction(ActionItem &prototype, const XMLNode &node, GlobalParameters *context,
                        QStringList *warnings)
{
    SettingsReads reads;
    ActionItem *action = prototype.createFromXML(node, context);
    *warnings = reads.warnings(QString::fromLatin1(prototype.getTypeName()), node);
    return action;
}
