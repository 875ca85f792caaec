// The settings widgets when memory runs out: the host is answered null, never an exception.

#include "failing_allocation.h"
#include "widget_harness.h"

#include <bagofword/ActionBagOfWord.h>
#include <correctspelling/ActionCorrectSpelling.h>
#include <detectlang/ActionDetectLang.h>
#include <phonetic/ActionPhoneticEncoding.h>
#include <transliterate/ActionUnidecode.h>

#include <functional>

namespace {

class WidgetMemory : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        actions[0] = load<ActionBagOfWord>("<BagOfWord/>");
        actions[1] = load<ActionCorrectSpelling>("<CorrectSpelling/>");
        actions[2] = load<ActionDetectLang>("<DetectLang/>");
        actions[3] = load<ActionPhoneticEncoding>("<PhoneticEncoding/>");
        actions[4] = load<ActionUnidecode>("<Transliterate/>");
    }

    std::unique_ptr<ActionItem> actions[5];
};

// The allocations that build() makes.
long long allocationsOf(const std::function<void()> &build)
{
    const long long before = FailingAllocation::count();
    build();
    return FailingAllocation::count() - before;
}

TEST_F(WidgetMemory, NoWidgetWhenItsMemoryCannotBeHad)
{
    for (const auto &action : actions) {
        std::unique_ptr<UpdateClassWidget> widget;
        {
            const FailingAllocation noMemory;
            widget.reset(action->createPropertiesWidget(nullptr));
        }
        EXPECT_EQ(widget, nullptr) << action->getTypeName();
    }
}

// Memory that runs out while the constructor builds the widget: at the first allocation of its
// base widget, and at its form's, which follows the base widget's. What was built is freed, and
// the host is answered null. (Later failures pass through Qt's own widgets, which are not built
// to unwind, and may leave their temporaries behind.)
TEST_F(WidgetMemory, NoWidgetWhenItsFormCannotBeBuilt)
{
    QWidget parent;
    const long long base = allocationsOf([&] { UpdateClassWidget bare(&parent); });
    for (const auto &action : actions) {
        SCOPED_TRACE(action->getTypeName());
        std::unique_ptr<UpdateClassWidget> widget;
        // The widget object's own allocation is the one that follows none.
        for (const long long granted : {1LL, 1 + base}) {
            SCOPED_TRACE(granted);
            {
                const FailingAllocation noMemory(granted);
                EXPECT_NO_THROW(widget.reset(action->createPropertiesWidget(&parent)));
            }
            EXPECT_EQ(widget, nullptr);
            EXPECT_TRUE(parent.children().isEmpty());
        }
    }
}

} // namespace
