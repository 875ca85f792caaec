// The Transliterate settings widget, driven through its form.

#include "widget_harness.h"

#include <Interface_ActionUnidecode.h>
#include <transliterate/ActionUnidecode.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class TransliterateWidget : public FormTest<ActionUnidecode, Interface_ActionUnidecode>
{
protected:
    QComboBox *handling() { return get<QComboBox>("cbError"); }
    QLineEdit *replacement() { return get<QLineEdit>("leReplace"); }
    QLineEdit *prefix() { return get<QLineEdit>("lePrefix"); }
    // The label and the field must appear and vanish together. EXPECT_EQ does not stop the test,
    // so a mismatch is reported and the label's state is still returned. isVisible() also needs
    // every ancestor to be visible, so the form itself has to be shown.
    bool replacementShown()
    {
        const bool label = get<QLabel>("lReplace")->isVisible();
        EXPECT_EQ(label, replacement()->isVisible());
        return label;
    }
};

TEST_F(TransliterateWidget, ShowsTheStoredSettingsWithoutChangingThem)
{
    openOn("<Transliterate/>");
    EXPECT_EQ(handling()->currentText(), "Ignore - Character replaced with empty string");
    EXPECT_FALSE(replacementShown());
    // The field is filled even while it is hidden.
    EXPECT_EQ(replacement()->text(), "?");
    EXPECT_EQ(prefix()->text(), "Transliterated_");
    EXPECT_EQ(get<QPushButton>("pbTextCol")->text(), "");
    form->commitPendingEdits();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(saved(*action), savedBefore);
}

TEST_F(TransliterateWidget, ReplacementIsShownOnlyForReplace)
{
    openOn("<Transliterate err='2' replacement='_'/>");
    EXPECT_TRUE(replacementShown());
    EXPECT_EQ(replacement()->text(), "_");

    // The list index is stored directly as err, so entry 1 gives err 1.
    pick(handling(), 1);
    EXPECT_EQ(action->err, 1);
    EXPECT_FALSE(replacementShown());
    // Hiding the field must not clear its text, so going back to entry 2 brings the same
    // replacement up again.
    EXPECT_EQ(action->replacement, "_");
    pick(handling(), 2);
    EXPECT_TRUE(replacementShown());
    EXPECT_EQ(replacement()->text(), "_");
    // Only the two picks notify; showing or hiding the field does not.
    EXPECT_EQ(notifications, 2);
}

TEST_F(TransliterateWidget, EveryKeystrokeStoresTheText)
{
    openOn("<Transliterate err='2'/>");
    // The leading blank must survive, since it is part of the prefix.
    retype(prefix(), " t_");
    EXPECT_EQ(action->prefix, " t_");
    EXPECT_EQ(notifications, 4); // emptied, then three characters
    retype(replacement(), "");
    EXPECT_EQ(action->replacement, "");
    // Emptying the one-character default is a single change: 4 + 1 = 5.
    EXPECT_EQ(notifications, 5);

    form->commitPendingEdits();
    // Each keystroke has already been stored, which leaves the commit nothing to do.
    EXPECT_EQ(notifications, 5);
}

TEST_F(TransliterateWidget, EveryConfirmedListIsStored)
{
    openOn("<Transliterate/>");
    answer(QStringList{"city", "A&B"});
    click(get<QPushButton>("pbTextCol"));
    EXPECT_EQ(action->columns, QStringList({"city", "A&B"}));
    EXPECT_EQ(get<QPushButton>("pbTextCol")->text(), "city, A&&B");
    click(get<QPushButton>("pbTextCol"));
    // The second chooser opens on the list that the first one stored.
    EXPECT_EQ(chooserListStart, QStringList({"city", "A&B"}));
    EXPECT_EQ(notifications, 2);
    cancelChooser();
    click(get<QPushButton>("pbTextCol"));
    EXPECT_EQ(notifications, 2);
}

TEST_F(TransliterateWidget, KeepsAHandlingItCannotShow)
{
    openOn("<Transliterate err='7'/>");
    // No entry stands for 7, so the box shows no selection, and the stored value stays as it was
    // until the user picks an entry.
    EXPECT_EQ(handling()->currentIndex(), -1);
    EXPECT_FALSE(replacementShown());
    EXPECT_EQ(saved(*action), savedBefore);
    pick(handling(), 3);
    EXPECT_EQ(action->err, 3);
}

} // namespace
