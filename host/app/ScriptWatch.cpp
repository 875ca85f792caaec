#include "ScriptWatch.h"

#include "ScriptOutput.h"

#include <QScriptEngine>
#include <csignal>

namespace {

// How often the engine looks at its events while it evaluates, and the watch at the signal and
// the output.
constexpr int kLookMs = 100;

// The signal that has interrupted the script, or 0.
volatile std::sig_atomic_t interrupted = 0;

void onSignal(int signal)
{
    interrupted = signal;
}

} // namespace

void ScriptWatch::catchSignals()
{
    catchInterruptingSignals(onSignal);
}

StopFlag ScriptWatch::stopFlag()
{
    return &interrupted;
}

int ScriptWatch::signal()
{
    return interrupted;
}

void ScriptWatch::watch(QScriptEngine *engine, ScriptOutput *output)
{
    engine_ = engine;
    output_ = output;
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(kLookMs);
    engine_->setProcessEventsInterval(kLookMs);
}

// The engine cannot be stopped from a signal's handler; its abort is asked for here, where it
// has stopped to look at its events.
void ScriptWatch::look()
{
    if (interrupted || !output_->flush())
        engine_->abortEvaluation();
}
