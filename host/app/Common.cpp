/*
 * Holds what the host's commands share: reporting a failure, turning it into an exit status, and
 * getting from an action argument to a configured action. Messages go through reportError, which
 * sets a process-wide flag that endOutOfMemory reads to avoid a second message. loadAction chains
 * readActionElement and findPrototype; the prototype and node it yields are what buildAction
 * takes. keepMemoryForTheEnd has to run early for endOutOfMemory to have a block to give back.
 */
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
#include <cstdlib>
#include <unistd.h>

namespace {

bool aFailureWasReported = false;

// Memory taken at the start and freed once memory has run out, so that the message and the
// way out find some.
constexpr std::size_t kReserveBytes = 256 * 1024;
// Null until keepMemoryForTheEnd runs, and again once the block is freed; free() accepts null, so
// endOutOfMemory works in either state.
void *reserve = nullptr;

// "out of memory", after the place where it ran out when the program knows one.
QString outOfMemoryText(const std::bad_alloc &e)
{
    const auto *script = dynamic_cast<const ScriptOutOfMemory *>(&e);
    if (!script || script->line <= 0)
        return QStringLiteral("out of memory");
    return QStringLiteral("%1:%2: out of memory").arg(quotedLine(script->file)).arg(script->line);
}

} // namespace

void keepMemoryForTheEnd()
{
    reserve = std::malloc(kReserveBytes);
}

void endOutOfMemory(const std::bad_alloc &e)
{
    // Comes first, since building the message below allocates memory itself.
    std::free(reserve);
    reserve = nullptr;
    if (!failureReported())
        reportError(outOfMemoryText(e));
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers and need not flush stdio, hence the two flushes
    // before it.
    std::_Exit(ExitFailed);
}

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
    // A reader that has gone gets no message, only the status a shell gives for a process ended by
    // SIGPIPE.
    if (readerHasGone(fd))
        return ExitSignalBase + SIGPIPE;
    // Both texts go into one arg() call, so a "%2" inside the output's name is not taken for a
    // placeholder.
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
    // Leading blanks don't count: "  <A/>" is an element. A file whose name starts with '<' has to
    // be given with a path, such as "./<name".
    return actionArgument.trimmed().startsWith(QLatin1Char('<'));
}

bool readActionElement(const QString &argument, XMLNode *node, QString *source, QString *error,
                       QByteArray *content)
{
    QString xml;
    if (isActionElement(argument)) {
        xml = argument;
        *source = QStringLiteral("the action");
    } else {
        QByteArray bytes;
        if (!readBoundedFile(argument, kMaxScriptOrSettingsBytes, &bytes, error)) {
            // Neither a file nor an element: perhaps the name of an action.
            if (!QFileInfo::exists(argument))
                *error += QStringLiteral(
                    "; an action is given as a file that holds its XML element, or as the element "
                    "itself, such as '<PhoneticEncoding><c>name</c></PhoneticEncoding>', and "
                    "docs/help/ describes the settings of each");
            return false;
        }
        SettingsText settings;
        if (!decodeSettings(bytes, argument, &settings, error))
            return false;
        xml = settings.text;
        *source = argument;
        // The bytes as read, before decoding; for an element given inline, *content stays as the
        // caller left it.
        if (content)
            *content = bytes;
    }
    QString why;
    *node = XMLNode::parseString(xml, &why);
    if (node->isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(quotedLine(*source), why);
        return false;
    }
    return true;
}

ActionItem *findPrototype(const Plugin &plugin, const XMLNode &node, const QString &source,
                          QString *error)
{
    ActionItem *prototype = plugin.prototype(node.name());
    if (!prototype)
        *error = QStringLiteral("%1: unknown action '%2' (see 'pelquora-host list')")
                     .arg(quotedLine(source), quotedExcerpt(node.name()));
    return prototype;
}

ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node, QString *error)
{
    QString source;
    if (!readActionElement(argument, node, &source, error))
        return nullptr;
    return findPrototype(plugin, *node, source, error);
}

ActionItem *buildAction(const Plugin &plugin, ActionItem &prototype, const XMLNode &node,
                        GlobalParameters *context, QStringList *warnings)
{
    // Constructed before createFromXML and asked for its warnings after it, so that it spans the
    // creation of the action.
    SettingsReads reads;
    ActionItem *action = prototype.createFromXML(node, context);
    const QString type = QString::fromLatin1(prototype.getTypeName());
    *warnings = reads.warnings(type, node, plugin.settingRanges(type));
    return action;
}
