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

// Fails the run after an exception: memory that ran out when what is null.
void failAfterThrow(TextMiningAction &action, const char *what) noexcept
{
    try {
        const QString name = QLatin1String(action.getTypeName());
        ActionSupport::failRun(
            action, what ? QStringLiteral("%1 failed: %2").arg(name, QString::fromLocal8Bit(what))
                         : QStringLiteral("Not enough memory to run %1.").arg(name));
    } catch (...) {
        // Not even the message could be had: the run fails without it.
        ActionSupport::failRun(action, QString());
    }
}

// Runs call(), and tells whether it threw; an exception of any kind fails the run instead of
// leaving the plug-in. The reserve is let go only when memory has run out.
template <class Call> bool threw(TextMiningAction &action, Call call) noexcept
{
    try {
        call();
        return false;
    } catch (const std::bad_alloc &) {
        releaseReserve();
        failAfterThrow(action, nullptr);
    } catch (const std::exception &e) {
        failAfterThrow(action, e.what());
    } catch (...) {
        failAfterThrow(action, "unknown error");
    }
    return true;
}

} // namespace

// init() and close() answer 0, or 1 after a failure.
char TextMiningAction::init()
{
    holdReserve();
    char result = 0;
    return threw(*this, [&] { result = initRun(); }) ? 1 : result;
}

char TextMiningAction::close()
{
    char result = 0;
    return threw(*this, [&] { result = closeRun(); }) ? 1 : result;
}

// A step that threw has failed the run, which has therefore ended.
bool TextMiningAction::guardedStep()
{
    const auto step = step_;
    bool finished = false;
    return threw(*this, [&] { finished = (this->*step)(); }) || finished;
}
