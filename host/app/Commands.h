#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <new>
#include <unistd.h>

class ActionItem;
class GlobalParameters;
class Plugin;
class XMLNode;

// Exit codes of the program.
enum ExitCode
{
    ExitOk = 0,
    ExitFailed = 1, // bad input, a failed run or write
    ExitUsage = 2,
    ExitSignalBase = 128, // plus the number of the signal that interrupted the run
};

struct RunOptions
{
    QString action; // a file, or the element itself when it begins with '<'
    QString input;  // empty: standard input
    QString output; // empty: standard output
    QString pin1;
    QVector<QPair<QString, char>> types; // in the order given
    QString sortedBy;
    char sortType = 'A';
    bool columnsOnly = false;
    QString workDir;
};

int listActions(const Plugin &plugin);
int runAction(const Plugin &plugin, const RunOptions &options);
int editAction(const Plugin &plugin, const QString &file, const QString &input, int userMode);
int runScript(const Plugin &plugin, const QString &file);

// Memory that ran out while a script ran, at its line `line` of `file` when the engine gives one
// (else 0): the program's guard against memory that runs out names the line.
struct ScriptOutOfMemory : std::bad_alloc
{
    ScriptOutOfMemory(const QString &file, int line) : file(file), line(line) {}
    QString file;
    int line;
};

// Reports an error on standard error, "pelquora-host: text", its control characters escaped
// (see escapeControls).
void reportError(const QString &text);

// Reports that the output on fd could not be written, "cannot write OUTPUT: why", OUTPUT the
// path that names it or, when none does, "the output", and answers ExitFailed. When fd is a pipe
// whose reader has gone, the program stops as a filter does then: quietly, answering 128 plus
// SIGPIPE.
int reportOutputFailure(const QString &why, int fd = STDOUT_FILENO,
                        const QString &output = QString());

// Reports a wrong command line, in one line whatever it quotes, and how to get the help, and
// answers ExitUsage.
int reportUsageError(const QString &text);

// Whether a failure has been reported already: by reportError, or by an action's own message
// of an error during a run (noteFailureReported).
bool failureReported();
void noteFailureReported();

// Writes the bytes to standard output; answers ExitOk, or what reportOutputFailure answers.
int writeStandardOutput(const QByteArray &bytes);

// Whether the path of a table stands for standard input or output: none given, or "-".
bool isStandardStream(const QString &path);

// Whether the action argument is the element itself rather than the name of its file.
bool isActionElement(const QString &actionArgument);

// The most that a script or a settings file may hold.
constexpr qint64 kMaxScriptOrSettingsBytes = qint64(64) << 20;

// The action that the argument gives: its element (the argument itself when it begins with
// '<', else the content of the file it names) parsed, and the plug-in's prototype of that
// name. Null, with a message that names the source (the file, or "the action"), when the
// element cannot be read or parsed or names no action of the plug-in. With `content`, the
// file's bytes as they were read go there (none for an element).
ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node, QString *error,
                       QByteArray *content = nullptr);

// The action that the prototype, one of the plug-in's, builds from the element, and in
// *warnings, one a line, what it never read of the element, the values it could not read, with
// the defaults it took, and the values outside what the plug-in declares that the setting
// takes, with what the action does with them (SettingsReads::warnings).
ActionItem *buildAction(const Plugin &plugin, ActionItem &prototype, const XMLNode &node,
                        GlobalParameters *context, QStringList *warnings);
