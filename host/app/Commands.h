#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
    QHash<QString, char> types;
    QString sortedBy;
    char sortType = 'A';
    bool columnsOnly = false;
    QString workDir;
};

int listActions(const Plugin &plugin);
int runAction(const Plugin &plugin, const RunOptions &options);
int editAction(const Plugin &plugin, const QString &file, const QString &input, int userMode);
int runScript(const Plugin &plugin, const QString &file);

// Reports an error on standard error.
void reportError(const QString &text);

// Reports that standard output could not be written ("cannot write the output: why") and
// answers ExitFailed.
int reportOutputFailure(const QString &why);

// Writes the bytes to standard output, or reports why it cannot and answers ExitFailed.
int writeStandardOutput(const QByteArray &bytes);

// Whether the action argument is the element itself rather than the name of its file.
bool isActionElement(const QString &actionArgument);

// The most that a script or a settings file may hold.
constexpr qint64 kMaxScriptOrSettingsBytes = qint64(64) << 20;

// The action that the argument gives: its element (the argument itself when it begins with
// '<', else the content of the file it names) parsed, and the plug-in's prototype of that
// name. Null, with a message that names the source (the file, or "the action"), when the
// element cannot be read or parsed or names no action of the plug-in.
ActionItem *loadAction(const Plugin &plugin, const QString &argument, XMLNode *node,
                       QString *error);

// The action that the prototype builds from the element, and in *warnings, one a line, what
// it never read of the element and the values it could not read, with the defaults it took.
ActionItem *buildAction(ActionItem &prototype, const XMLNode &node, GlobalParameters *context,
                        QStringList *warnings);
