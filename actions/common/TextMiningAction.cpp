#include "TextMiningAction.h"

#include "ActionSupport.h"

#include <atomic>
#include <exception>
#include <new>

namespace {

// Enough for a message, and for closing a run's files, when no other memory is left.
constexpr std::size_t kReserveBytes = 1 << 20;

// One reserve for all the actions, which may run in threads of their own.
std::atomic<char *> reserve{nullptr};

void holdReserve()
{
    if (reserve.load(std::memory_order_relaxed))
        return;
    char *block = new (std::nothrow) char[kReserveBytes];
    char *none = nullptr;
    if (block && !reserve.compare_exchange_strong(none, block))
        delete[] block;
}

void releaseReserve()
{
    delete[] reserve.exchange(nullptr);
}

// Fails the run after an exception: memory that ran out when what is null. The answer is the
// step function's for a run that has ended.
bool failAfterThrow(TextMiningAction &action, const char *what) noexcept
{
    releaseReserve();
    try {
        const QString name = QLatin1String(action.getTypeName());
        ActionSupport::failRun(
            action, what ? QStringLiteral("%1 failed: %2").arg(name, QString::fromLocal8Bit(what))
                         : QStringLiteral("Not enough memory to run %1.").arg(name));
    } catch (...) {
        // Not even the message could be had: the run fails without it.
        ActionSupport::failRun(action, QString());
    }
    return true;
}

// Calls f(); an exception that it throws fails the run instead.
template <class F> bool guard(TextMiningAction &action, F f)
{
    try {
        return f();
    } catch (const std::bad_alloc &) {
        return failAfterThrow(action, nullptr);
    } catch (const std::exception &e) {
        return failAfterThrow(action, e.what());
    }
}

// The same for init() and close(), whose answer is 0, or 1 after a failure.
template <class F> char guardCall(TextMiningAction &action, F f)
{
    char result = 0;
    const bool failed = guard(action, [&] {
        result = f();
        return false;
    });
    return failed ? 1 : result;
}

} // namespace

char TextMiningAction::init()
{
    holdReserve();
    return guardCall(*this, [this] { return initRun(); });
}

char TextMiningAction::close()
{
    return guardCall(*this, [this] { return closeRun(); });
}

bool TextMiningAction::guardedStep()
{
    return guard(*this, [this] { return (this->*step_)(); });
}
