#pragma once

#include <pelquora/XMLNode.h>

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

// What 'edit' reads before its window's application starts, so that a file that cannot be read
// is named whether a display can be opened or not: the action's element and the bytes of its
// file, and the columns of the INPUT table when one is given.
struct EditFiles
{
    QString action; // the argument: a file, or the element itself
    QString source; // how messages name the action (see readActionElement)
    XMLNode node;
    QByteArray content; // the file's bytes as they were read; none for an element
    bool hasInput = false;
    QStringList columns; // the INPUT table's header
};
// False, with a message that names the file, when the action's file or the table cannot be read
// or the element cannot be parsed.
bool readEditFiles(const QString &action, const QString &input, EditFiles *files, QString *error);
int editAction(const Plugin &plugin, const EditFiles &files, int userMode);
int runScript(const Plugin &plugin, const QString &file);

// Memory that ran out while a script ran, at its line `line` of `file` when the engine gives one
// (else 0): the program's guard against memory that runs out names the line.
struct ScriptOutOfMemory : std::bad_alloc
{
    ScriptOutOfMemory(const QString &file, int line) : file(file), line(line) {}
    QString file;
    int line;
};

// Ends the program once memory has run out, wherever it ran out: with one message, "out of
// memory" (after the script's line when it is a ScriptOutOfMemory), unless a failure has been
// reported already, and exit 1. What unwinding has closed and removed is gone and what was
// buffered for standard output is delivered; nothing else is taken apart, the window's
// application included, whose destruction could wait for Qt's threads forever.
[[noreturn]] void endOutOfMemory(const std::bad_alloc &e);
// Takes the memory that endOutOfMemory frees for its message and the way out: call at the start.
void keepMemoryForTheEnd();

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

// The element that the action argument gives, parsed: the argument itself when it begins with
// '<', else the content of the file it names, whose bytes as they were read go to `content`
// when it is given. In *source, how messages name it: the file, or "the action". False, with a
// message that names the source, when the file cannot be read or the element cannot be parsed.
bool readActionElement(const QString &argument, XMLNode *node, QString *source, QString *error,
                       QByteArray *content = nullptr);

// The plug-in's prototype of the element's action; null, with a message that names the source,
// when the plug-in has no action of that name.
ActionItem *findPrototype(const Plugin &plugin, const XMLNode &node, const QString &source,
                          QString *error);

// The two steps at once: the element that the argument gives, and the plug-in's prototype of
// its action; null, with the message of the step that failed.
ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node,
                       QString *error);

// The action that the prototype, one of the plug-in's, builds from the element, and in
// *warnings, one a line, what it never read of the element, the values it could not read, with
// the defaults it took, and the values outside what the plug-in declares that the setting
// takes, with what the action does with them (SettingsReads::warnings).
ActionItem *buildAction(const Plugin &plugin, ActionItem &prototype, const XMLNode &node,
                        GlobalParameters *context, QStringList *warnings);
