#pragma once

#include <pelquora/ActionItem.h>

// The base of the five actions. The host's calls of a run, init(), every step and close(), go
// through one guard: an exception of any kind fails the run as any error does (a message in
// the log, the run state Failed, the error flag), and none leaves the plug-in. A small reserve
// of memory, let go when memory runs out, leaves room for the message and for close() to free
// the run's data and remove its files.
//
// Memory that runs out is reported in one of two ways. New code lets std::bad_alloc reach the
// guard, whose message, "Not enough memory to run <type name>.", names the action. A message of
// an action's own is kept only where it is part of what the action is known to write: BagOfWord's
// for its words and CorrectSpelling's for comparing the modalities, and the cell messages that
// the other three write when a row's cells cannot be had.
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
