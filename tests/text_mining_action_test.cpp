// The guard that every action's init, step and close go through: memory that cannot be had,
// or any other exception, fails the run as the action's own errors do, and nothing is thrown to
// the host.
#include "common/TextMiningAction.h"

#include <pelquora/MainUI.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// An action whose calls throw what it is told to.
class ThrowingAction : public TextMiningAction
{
public:
    enum Call
    {
        Init,
        Step,
        Close,
    };

    enum Thrown
    {
        BadAlloc,
        StdException,
        NotAnException, // an int, of no exception class
    };

    ThrowingAction(GlobalParameters *context, Call call, Thrown thrown)
        : TextMiningAction(XMLNode::emptyNode(), context), call(call), thrown(thrown)
    {
    }

    const char *getTypeName() override { return "Throwing"; }
    ActionItem *createFromXML(XMLNode, GlobalParameters *) override { return nullptr; }
    // setStep() names the method that step() runs, so a test has to call this before step().
    void setRunFunction() override { setStep(&ThrowingAction::processNextRow); }

    bool processNextRow()
    {
        throwIf(Step);
        // True ends the run, here at the third row; the test takes one step, so a step that does
        // not throw answers false.
        return ++steps == 3;
    }

    Call call;
    Thrown thrown;
    int steps = 0;

private:
    char initRun() override
    {
        throwIf(Init);
        return 0;
    }
    char closeRun() override
    {
        throwIf(Close);
        return 0;
    }
    // Throws in the one call chosen for the action and lets the other two pass, so a failure can
    // be laid to that call.
    void throwIf(Call c)
    {
        if (c != call)
            return;
        switch (thrown) {
        case BadAlloc:
            throw std::bad_alloc();
        case StdException:
            throw std::length_error("vector::reserve");
        case NotAnException:
            // An int does not derive from std::exception, so only a catch-all handler stops it and
            // there is no what() to log, hence "unknown error".
            throw 42;
        }
    }
};

class TextMiningActionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MainUI::setLogHandler([this](int level, const QString &text) {
            log.append(QString::number(level) + ": " + text);
        });
        context.runState = GlobalParameters::Running;
    }
    // The handler captures the fixture and would outlive it, so it is removed before the fixture
    // and its log are destroyed.
    void TearDown() override { MainUI::setLogHandler(nullptr); }

    GlobalParameters context;
    QStringList log;
};

TEST_F(TextMiningActionTest, AThrowingCallFailsTheRun)
{
    const struct
    {
        ThrowingAction::Call call;
        ThrowingAction::Thrown thrown;
        QString message;
    } cases[] = {
        {ThrowingAction::Init, ThrowingAction::BadAlloc, "1: Not enough memory to run Throwing."},
        {ThrowingAction::Step, ThrowingAction::BadAlloc, "1: Not enough memory to run Throwing."},
        {ThrowingAction::Close, ThrowingAction::BadAlloc, "1: Not enough memory to run Throwing."},
        {ThrowingAction::Step, ThrowingAction::StdException, "1: Throwing failed: vector::reserve"},
        {ThrowingAction::Init, ThrowingAction::NotAnException, "1: Throwing failed: unknown error"},
        {ThrowingAction::Step, ThrowingAction::NotAnException, "1: Throwing failed: unknown error"},
        {ThrowingAction::Close, ThrowingAction::NotAnException,
         "1: Throwing failed: unknown error"},
    };
    for (const auto &c : cases) {
        // Cases share messages, so the trace adds the number of the call to tell them apart.
        SCOPED_TRACE(c.message.toStdString() + " in call " + std::to_string(c.call));
        log.clear();
        // The case before left the state at Failed.
        context.runState = GlobalParameters::Running;
        ThrowingAction action(&context, c.call, c.thrown);
        EXPECT_EQ(action.init(), c.call == ThrowingAction::Init ? 1 : 0);
        action.setRunFunction();
        // A failed step answers that the run has ended.
        EXPECT_EQ(action.step(), c.call == ThrowingAction::Step);
        // close() is called even after a failed init or step, and it answers 0 there, as only its
        // own throw makes it fail.
        EXPECT_EQ(action.close(), c.call == ThrowingAction::Close ? 1 : 0);
        // Comparing the whole list also demands that the calls after the failed one log nothing
        // more.
        EXPECT_EQ(log, QStringList{c.message});
        EXPECT_EQ(context.runState.load(), int(GlobalParameters::Failed));
        EXPECT_EQ(action.errorFlag, 1);
    }
}

} // namespace
