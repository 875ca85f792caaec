/*
 * Keeps process-wide settings behind static functions, all in one State object. A column choice
 * goes to the installed chooser if there is one, and otherwise to ColumnChooser with the names set
 * beforehand. The log handler has a mutex, and the user mode and modified flag are atomic; the
 * column names and choosers have no lock, so their use must stay on one thread.
 */
#include "pelquora/MainUI.h"

#include "ColumnChooser.h"

#include <QMutex>
#include <QRandomGenerator>
#include <atomic>
#include <cstdio>

namespace {

struct State
{
    QMutex logMutex;
    MainUI::LogHandler logHandler;
    QStringList columns;
    MainUI::SingleChooser single;
    MainUI::ListChooser list;
    std::atomic<int> userMode{MainUI::UserStandard};
    std::atomic<bool> modified{false};
};

State &state()
{
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static State s;
    return s;
}

} // namespace

void MainUI::addLog(int level, const QString &text)
{
    State &s = state();
    // Held while the handler runs, so that setLogHandler cannot replace a handler in use. The
    // handler must not call addLog or setLogHandler itself: the mutex is not recursive.
    QMutexLocker lock(&s.logMutex);
    if (s.logHandler) {
        s.logHandler(level, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void MainUI::setLogHandler(LogHandler handler)
{
    State &s = state();
    QMutexLocker lock(&s.logMutex);
    s.logHandler = std::move(handler);
}

quint64 MainUI::getNearUniqueRandomID()
{
    return QRandomGenerator::system()->generate64();
}

QString MainUI::selectColumn(QWidget *parent, PelquoraGraph *, QString current, int, ActionItem *,
                             bool *ok, PinOutMetaData *)
{
    *ok = false;
    State &s = state();
    // ok is already false, so a chooser needs to set it only when a choice is made.
    if (s.single)
        return s.single(current, ok);
    return ColumnChooser::chooseOne(parent, s.columns, current, ok);
}

QStringList MainUI::selectColumn(QWidget *parent, PelquoraGraph *, QStringList current, int,
                                 ActionItem *, bool *ok, PinOutMetaData *)
{
    *ok = false;
    State &s = state();
    if (s.list)
        return s.list(current, ok);
    return ColumnChooser::chooseList(parent, s.columns, current, ok);
}

void MainUI::setAvailableColumns(const QStringList &columns)
{
    state().columns = columns;
}
QStringList MainUI::availableColumns()
{
    return state().columns;
}

void MainUI::setColumnChoosers(SingleChooser single, ListChooser list)
{
    state().single = std::move(single);
    state().list = std::move(list);
}

PelquoraGraph *MainUI::editedGraph()
{
    return nullptr;
}

MainUI::GlobalUserMode MainUI::userMode()
{
    return GlobalUserMode(state().userMode.load());
}
void MainUI::setUserMode(GlobalUserMode mode)
{
    state().userMode = mode;
}

void MainUI::documentWasModified()
{
    state().modified = true;
}
bool MainUI::isDocumentModified()
{
    return state().modified;
}
void MainUI::setDocumentModified(bool modified)
{
    state().modified = modified;
}
