#pragma once

#include "Export.h"

#include <QString>
#include <atomic>

// The run context: where temporary files go, and the state of the run, which the host,
// the actions and a signal handler may change from different threads.
class PELQUORACORE_EXPORT GlobalParameters
{
public:
    enum RunningState : int
    {
        Idle = 0,
        Running = 2,
        Stopped = 3, // interrupted by the user
        Failed = 5,
    };

    explicit GlobalParameters(QString workingDir = QString());

    QString workingDir() const { return workingDir_; }

    std::atomic<int> runState{Idle};

private:
    QString workingDir_;
};
