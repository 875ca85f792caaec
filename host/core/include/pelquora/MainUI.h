#pragma once

#include "Export.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class ActionItem;
class PinOutMetaData;

// The graph being edited. This host edits one action at a time and has no graph object
// beyond this opaque handle, which is only passed on.
class PelquoraGraph;

// The host's static services: the log, random ids, the column chooser and the user mode.
class PELQUORACORE_EXPORT MainUI
{
public:
    enum LogLevel
    {
        LogError = 1,
        LogWarning = 2,
        LogInfo = 4,
    };
    enum GlobalUserMode
    {
        UserBeginner = 0,
        UserStandard = 1,
        UserExpert = 2,
    };

    // Appends a message to the log. Safe from any thread.
    static void addLog(int level, const QString &text);
    using LogHandler = std::function<void(int level, const QString &text)>;
    static void setLogHandler(LogHandler handler); // none: standard error

    static quint64 getNearUniqueRandomID();

    // The column chooser, single and list forms. *ok is true when the user confirmed a
    // choice; the single form may then answer the empty text ("no column").
    static QString selectColumn(QWidget *parent, PelquoraGraph *graph, QString current, int pin,
                                ActionItem *action, bool *ok, PinOutMetaData *meta);
    static QStringList selectColumn(QWidget *parent, PelquoraGraph *graph, QStringList current,
                                    int pin, ActionItem *action, bool *ok, PinOutMetaData *meta);
    // The columns the chooser offers.
    static void setAvailableColumns(const QStringList &columns);
    static QStringList availableColumns();
    // Replaces the chooser's dialog, for scripted use; a null chooser restores the dialog.
    using SingleChooser = std::function<QString(const QString &current, bool *ok)>;
    using ListChooser = std::function<QStringList(const QStringList &current, bool *ok)>;
    static void setColumnChoosers(SingleChooser single, ListChooser list);

    static PelquoraGraph *editedGraph();

    static GlobalUserMode userMode();
    static void setUserMode(GlobalUserMode mode);

    static void documentWasModified();
    static bool isDocumentModified();
    static void setDocumentModified(bool modified);
};
