#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"
#include "RunLog.h"
#include "SettingsText.h"

#include <pelquora/MessageQuotes.h>
#include <pelquora/SettingsReads.h>

#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

bool aFailureWasReported = false;

} // namespace

void reportError(const QString &text)
{
    noteFailureReported();
    std::fprintf(stderr, "pelquora-host: %s\n", escapeControls(text).toUtf8().constData());
}

int reportUsageError(const QString &text)
{
    // Of one line, whatever arguments it quotes.
    reportError(quotedLine(text));
    std::fputs("Try 'pelquora-host --help'.\n", stderr);
    return ExitUsage;
}

bool failureReported()
{
    return aFailureWasReported;
}

void noteFailureReported()
{
    aFailureWasReported = true;
}

int reportOutputFailure(const QString &why, int fd, const QString &output)
{
    if (readerHasGone(fd))
        return ExitSignalBase + SIGPIPE;
    reportError(
        QStringLiteral("cannot write %1: %2")
            .arg(output.isEmpty() ? QStringLiteral("the output") : quotedLine(output), why));
    return ExitFailed;
}

int writeStandardOutput(const QByteArray &bytes)
{
    QString error;
    if (writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size()), nullptr, &error))
        return ExitOk;
    return reportOutputFailure(error);
}

bool isStandardStream(const QString &path)
{
    return path.isEmpty() || path == QLatin1String("-");
}

bool isActionElement(const QString &actionArgument)
{
    return actionArgument.trimmed().startsWith(QLatin1Char('<'));
}

ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node, QString *error,
                       QByteArray *content)
{
    QString xml, source;
    if (isActionElement(argument)) {
        xml = argument;
        source = QStringLiteral("the action");
    } else {
        QByteArray bytes;
        if (!readBoundedFile(argument, kMaxScriptOrSettingsBytes, &bytes, error)) {
            // Neither a file nor an element: perhaps the name of an action.
            if (!QFileInfo::exists(argument))
                *error += QStringLiteral(
                    "; an action is given as a file that holds its XML element, or as the element "
                    "itself, such as '<PhoneticEncoding><c>name</c></PhoneticEncoding>', and "
                    "docs/help/ describes the settings of each");
            return nullptr;
        }
        SettingsText settings;
        if (!decodeSettings(bytes, argument, &settings, error))
            return nullptr;
        xml = settings.text;
        source = argument;
        if (content)
            *content = bytes;
    }
    QString why;
    *node = XMLNode::parseString(xml, &why);
    if (node->isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(quotedLine(source), why);
        return nullptr;
    }
    ActionItem *prototype = plugin.prototype(node->name());
    if (!prototype)
        *error = QStringLiteral("%1: unknown action '%2' (see 'pelquora-host list')")
                     .arg(quotedLine(source), quotedExcerpt(node->name()));
    return prototype;
}

ActionItem *buildAction(const Plugin &plugin, ActionItem &prototype, const XMLNode &node,
                        GlobalParameters *context, QStringList *warnings)
{
    SettingsReads reads;
    ActionItem *action = prototype.createFromXML(node, context);
    const QString type = QString::fromLatin1(prototype.getTypeName());
    *warnings = reads.warnings(type, node, plugin.settingRanges(type));
    return action;
}
