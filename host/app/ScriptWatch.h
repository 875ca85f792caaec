#pragma once

#include "FileIo.h"

#include <QTimer>

class QScriptEngine;
class ScriptOutput;

// Watches a script's evaluation. The signals that interrupt a run interrupt the script too:
// from catchSignals() on they are caught, and once one has come the evaluation ends within a
// fraction of a second. Meanwhile what the script prints goes out within that time, however
// long the script computes; a write that fails then ends the evaluation too.
class ScriptWatch
{
public:
    ScriptWatch() = default;
    ScriptWatch(const ScriptWatch &) = delete;
    ScriptWatch &operator=(const ScriptWatch &) = delete;

    // From now on the signals set the stop flag: call before the script is read, which waits on
    // the flag too.
    static void catchSignals();

    // Set once a signal has come; a wait for the output ends then.
    static StopFlag stopFlag();
    // The signal that has interrupted the script, or 0.
    static int signal();

    // Watches the engine's evaluation from now on, and the output that it prints into; both
    // must outlive the watch.
    void watch(QScriptEngine *engine, ScriptOutput *output);

private:
    void look();

    QScriptEngine *engine_ = nullptr;
    ScriptOutput *output_ = nullptr;
    QTimer timer_;
};
