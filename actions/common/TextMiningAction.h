#pragma once

#include <pelquora/ActionItem.h>

// The base of the five actions. The host's calls of a run, init(), every step and close(), go
// through one guard: memory that cannot be had fails the run as any error does (a message in
// the log, the run state Failed, the error flag), and no exception leaves the plug-in. A small
// reserve of memory, let go when memory runs out, leaves room for the message and for close()
// to free the run's data and remove its files.
class TextMiningAction : public ActionItem
{
public:
    using ActionItem::ActionItem;

    char init() final;
    char close() final;

protected:
    // What init() and close() do for the action. closeRun() may come any number of times, and
    // after a failure at any point of a run.
    virtual char initRun() = 0;
    virtual char closeRun() = 0;

    // The step function of the action's own class that the host's next steps call.
    template <class Action> void setStep(bool (Action::*step)())
    {
        step_ = static_cast<RunFunction>(step);
        runFunction = static_cast<RunFunction>(&TextMiningAction::guardedStep);
    }

private:
    bool guardedStep();

    RunFunction step_ = nullptr;
};
