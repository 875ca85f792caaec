// The PhoneticEncoding settings widget, driven through its form.

#include "widget_harness.h"

#include <Interface_ActionPhoneticEncoding.h>
#include <phonetic/ActionPhoneticEncoding.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The accessors look the editors up by object name on each call, so the names must match those in
// the form.
class PhoneticEncodingWidget
    : public FormTest<ActionPhoneticEncoding, Interface_ActionPhoneticEncoding>
{
protected:
    QPushButton *columns() { return get<QPushButton>("pbColumns"); }
    QSpinBox *maxLength() { return get<QSpinBox>("sbMaxLength"); }
};

TEST_F(PhoneticEncodingWidget, ShowsTheStoredSettingsWithoutChangingThem)
{
    openOn("<PhoneticEncoding/>");
    EXPECT_EQ(columns()->text(), "");
    EXPECT_FALSE(get<QCheckBox>("cbVowels")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("cbConsonants")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("cbAlt")->isChecked());
    EXPECT_EQ(maxLength()->value(), 8);
    // Nothing was edited, so a commit must neither notify the host nor alter the saved settings.
    form->commitPendingEdits();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(saved(*action), savedBefore);
}

TEST_F(PhoneticEncodingWidget, EditorsWriteTheirFields)
{
    openOn("<PhoneticEncoding/>");
    click(get<QCheckBox>("cbAlt"));
    EXPECT_TRUE(action->outputAlt);
    click(get<QCheckBox>("cbAlt"));
    EXPECT_FALSE(action->outputAlt);
    click(get<QCheckBox>("cbVowels"));
    click(get<QCheckBox>("cbConsonants"));
    EXPECT_TRUE(action->encodeVowels);
    // The box named cbConsonants is stored in encodeExact.
    EXPECT_TRUE(action->encodeExact);
    // One notification per click: two on cbAlt, one on each of the other boxes.
    EXPECT_EQ(notifications, 4);

    retype(maxLength(), "12"); // 1, then 12
    EXPECT_EQ(action->maxLength, 12);
    // Each keystroke that changes the value notifies, so the four from the clicks become 6.
    EXPECT_EQ(notifications, 6);
}

TEST_F(PhoneticEncodingWidget, EveryConfirmedListIsStored)
{
    openOn("<PhoneticEncoding><c>name</c></PhoneticEncoding>");
    EXPECT_EQ(columns()->text(), "name");
    answer(QStringList{"name"});
    click(columns());
    EXPECT_EQ(chooserListStart, QStringList{"name"});
    // Confirming the very list that was already stored still counts as a change.
    EXPECT_EQ(notifications, 1);

    answer(QStringList{"name", "B&B street"});
    click(columns());
    EXPECT_EQ(action->columns, QStringList({"name", "B&B street"}));
    // The stored name keeps its single ampersand; the caption doubles it, because Qt reads a lone
    // one in button text as a shortcut marker.
    EXPECT_EQ(columns()->text(), "name, B&&B street");
    EXPECT_EQ(notifications, 2);

    cancelChooser();
    click(columns());
    EXPECT_EQ(columns()->text(), "name, B&&B street");
    EXPECT_EQ(notifications, 2);
    // A caption that shows the whole list gets no tooltip.
    EXPECT_EQ(shownTip(columns()), "");

    // A caption cut short has the whole list in its tooltip.
    const QStringList questions{QStringLiteral("How old are you?"),
                                QStringLiteral("Where do you live?"),
                                QStringLiteral("How did you hear of us?")};
    answer(questions);
    click(columns());
    // The caption holds 47 characters of the joined list and three dots, 50 in all.
    EXPECT_EQ(columns()->text(), "How old are you?, Where do you live?, How did y...");
    EXPECT_EQ(shownTip(columns()), questions.join(QStringLiteral(", ")));
}

TEST_F(PhoneticEncodingWidget, CommitStoresTheClampedLength)
{
    openOn("<PhoneticEncoding maxLength='120'/>");
    // The spin box can show no more than 99, but opening the form must not write that back: 120
    // stays stored until a commit.
    EXPECT_EQ(maxLength()->value(), 99);
    EXPECT_EQ(action->maxLength, 120);
    form->commitPendingEdits();
    EXPECT_EQ(action->maxLength, 99);
    EXPECT_EQ(notifications, 1);
    form->commitPendingEdits();
    // The first commit made the stored and shown values equal, so the second finds nothing to
    // store.
    EXPECT_EQ(notifications, 1);
}

} // namespace
