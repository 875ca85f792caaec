// The settings widgets when memory runs out: the host is answered null, never an exception.

#include "failing_allocation.h"
#include "widget_harness.h"

#include <bagofword/ActionBagOfWord.h>
#include <correctspelling/ActionCorrectSpelling.h>
#include <detectlang/ActionDetectLang.h>
#include <phonetic/ActionPhoneticEncoding.h>
#include <transliterate/ActionUnidecode.h>

namespace {

class WidgetMemory : public WidgetTest
{
};

TEST_F(WidgetMemory, NoWidgetWhenItsMemoryCannotBeHad)
{
    std::unique_ptr<ActionItem> actions[] = {
        load<ActionBagOfWord>("<BagOfWord/>"),
        load<ActionCorrectSpelling>("<CorrectSpelling/>"),
        load<ActionDetectLang>("<DetectLang/>"),
        load<ActionPhoneticEncoding>("<PhoneticEncoding/>"),
        load<ActionUnidecode>("<Transliterate/>"),
    };
    for (const auto &action : actions) {
        std::unique_ptr<UpdateClassWidget> widget;
        {
            const FailingAllocation noMemory;
            widget.reset(action->createPropertiesWidget(nullptr));
        }
        EXPECT_EQ(widget, nullptr) << action->getTypeName();
    }
}

} // namespace
