// The CorrectSpelling settings widget, driven through its form.

#include "widget_harness.h"

#include <correctspelling/ActionCorrectSpelling.h>
#include <interface_actionCorrectSpelling.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

class CorrectSpellingWidget
    : public FormTest<ActionCorrectSpelling, interface_actionCorrectSpelling>
{
protected:
    QComboBox *combo(const char *name) { return get<QComboBox>(name); }
    QCheckBox *checkSort() { return get<QCheckBox>("cbCheckSort"); }
};

TEST_F(CorrectSpellingWidget, ShowsTheStoredSettingsWithoutChangingThem)
{
    // No attributes are given, so the defaults of the action are shown.
    openOn("<CorrectSpelling/>");

    EXPECT_EQ(get<QPushButton>("pbTextVar")->text(), "Text");
    EXPECT_EQ(get<QPushButton>("pbCountVar")->text(), "count");
    EXPECT_EQ(get<QPushButton>("pbPartitionVar")->text(), "");
    EXPECT_EQ(combo("cmbSimilarity")->currentText(), "Jora-winkler");
    EXPECT_EQ(get<QDoubleSpinBox>("dsbSimilarity")->text(), "93.00%"); // a percentage
    EXPECT_EQ(get<QSpinBox>("sbLowCount")->value(), 200);
    EXPECT_EQ(combo("cmRegroupWithHeavyOnly")->currentIndex(), 0);
    EXPECT_FALSE(get<QCheckBox>("cbMatchAgainstMostRepresentedModality")->isChecked());
    EXPECT_EQ(get<QSpinBox>("sbMaxIter")->value(), 1);
    EXPECT_EQ(get<QSpinBox>("sbMinRegroup")->value(), 200);
    EXPECT_EQ(combo("cmbDuplicates")->currentText(),
              "Abort if exact duplicates are found in the input Strings");
    EXPECT_TRUE(get<QCheckBox>("cbCapitalLetters")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("cbPunctuation")->isChecked());
    // The check shows the stored value, and only its enabled state depends on the partition
    // column. It can therefore be checked and disabled at once.
    EXPECT_TRUE(checkSort()->isChecked());
    EXPECT_FALSE(checkSort()->isEnabled()); // no partition column

    form->commitPendingEdits();
    EXPECT_EQ(notifications, 0);
    // Tested besides the notifications because the sort check reports its change through this
    // flag. SetUp() clears it.
    EXPECT_FALSE(MainUI::isDocumentModified());
    EXPECT_EQ(saved(*action), savedBefore);
}

TEST_F(CorrectSpellingWidget, DuplicateHandlingFollowsTheUserMode)
{
    // Set before the form is built, since the first check expects the box to be disabled from the
    // start.
    MainUI::setUserMode(MainUI::UserBeginner);
    openOn("<CorrectSpelling duplicateAction='2'/>");
    EXPECT_FALSE(combo("cmbDuplicates")->isEnabled());
    EXPECT_EQ(combo("cmbDuplicates")->currentIndex(), 2);

    MainUI::setUserMode(MainUI::UserStandard);
    // The form is told of the new mode by this call. Of the three modes tried, only the standard
    // one enables the box, and the stored 2 survives all of them.
    form->userModeChanged();
    EXPECT_TRUE(combo("cmbDuplicates")->isEnabled());
    MainUI::setUserMode(MainUI::UserExpert);
    form->userModeChanged();
    EXPECT_FALSE(combo("cmbDuplicates")->isEnabled());
    EXPECT_EQ(action->duplicateAction, 2);
    EXPECT_EQ(notifications, 0);
}

TEST_F(CorrectSpellingWidget, PartitionChoiceEnablesTheSortCheck)
{
    openOn("<CorrectSpelling/>");
    answer(QStringLiteral("zone"));
    click(get<QPushButton>("pbPartitionVar"));
    EXPECT_EQ(action->partitionVar, "zone");
    EXPECT_TRUE(checkSort()->isEnabled());
    EXPECT_EQ(notifications, 1);

    // Unlike the column of the BagOfWord form, a confirmed choice notifies here even when the name
    // stays the same.
    click(get<QPushButton>("pbPartitionVar")); // the same column again
    EXPECT_EQ(chooserStart, "zone");
    EXPECT_EQ(notifications, 2);

    cancelChooser();
    click(get<QPushButton>("pbPartitionVar"));
    EXPECT_EQ(action->partitionVar, "zone");
    EXPECT_EQ(notifications, 2);

    // A confirmed empty name is a choice and clears the partition, which disables the sort check
    // again. A cancel comes back with ok false and leaves the name alone.
    answer(QString()); // "no column"
    click(get<QPushButton>("pbPartitionVar"));
    EXPECT_EQ(action->partitionVar, "");
    EXPECT_FALSE(checkSort()->isEnabled());
    EXPECT_EQ(notifications, 3);

    answer(QStringLiteral("word"));
    click(get<QPushButton>("pbTextVar"));
    answer(QStringLiteral("n & m"));
    click(get<QPushButton>("pbCountVar"));
    EXPECT_EQ(action->textVar, "word");
    EXPECT_EQ(action->countVar, "n & m");
    EXPECT_EQ(get<QPushButton>("pbCountVar")->text(), "n && m");
    EXPECT_EQ(notifications, 5);
}

TEST_F(CorrectSpellingWidget, SortCheckMarksTheDocumentInstead)
{
    // The partition column is needed for the click to work, as the check box is disabled without
    // one.
    openOn("<CorrectSpelling partitionVar='zone'/>");
    click(checkSort());
    EXPECT_FALSE(action->checkSort);
    EXPECT_TRUE(MainUI::isDocumentModified());
    // The listener stays silent for this box, so a caller that watches notifications alone would
    // miss the change.
    EXPECT_EQ(notifications, 0);
}

TEST_F(CorrectSpellingWidget, EditorsWriteTheirFields)
{
    openOn("<CorrectSpelling/>");
    auto *threshold = get<QDoubleSpinBox>("dsbSimilarity");
    // The box holds a percentage and the action a fraction, so the typed number is multiplied by
    // 0.01. Both "9" and "95" are accepted values, and each one is stored as it is typed.
    retype(threshold, "95");
    EXPECT_EQ(action->similarityTreshold, 95 * 0.01); // the product, not the literal 0.95
    EXPECT_EQ(notifications, 2);                      // "9", then "95"

    pick(combo("cmRegroupWithHeavyOnly"), 1);
    EXPECT_TRUE(action->regroupWithHeavyOnly);
    pick(combo("cmRegroupWithHeavyOnly"), 0);
    EXPECT_FALSE(action->regroupWithHeavyOnly);
    pick(combo("cmbSimilarity"), 2);
    EXPECT_EQ(action->similarityType, 2);
    pick(combo("cmbDuplicates"), 0);
    EXPECT_EQ(action->duplicateAction, 0);
    // The two similarity notifications, one for each of the two regroup moves and three for the
    // remaining two picks make 7. The arrow keys notify for each item they pass, so a longer way
    // gives more.
    EXPECT_EQ(notifications, 7);

    retype(get<QSpinBox>("sbLowCount"), "50");
    retype(get<QSpinBox>("sbMaxIter"), "3");
    retype(get<QSpinBox>("sbMinRegroup"), "9");
    EXPECT_EQ(action->lowCount, 50);
    EXPECT_EQ(action->maxIter, 3);
    EXPECT_EQ(action->minRegroup, 9);
    // "5", "50", "3" and "9" are four accepted values, which takes 7 to 11.
    EXPECT_EQ(notifications, 11);

    // Capital letters and punctuation start checked, so a click clears them, while the first box
    // starts unchecked and gets set. Each click notifies once, from 11 to 14.
    click(get<QCheckBox>("cbMatchAgainstMostRepresentedModality"));
    click(get<QCheckBox>("cbCapitalLetters"));
    click(get<QCheckBox>("cbPunctuation"));
    EXPECT_TRUE(action->matchAgainstMostRepresentedModality);
    EXPECT_FALSE(action->toCapitalLetters);
    EXPECT_FALSE(action->removePunctuation);
    EXPECT_EQ(notifications, 14);
}

TEST_F(CorrectSpellingWidget, KeepsStoredValuesItCannotShow)
{
    // Each value lies outside what its editor can show. An unknown index leaves the combo box
    // without a current item, counts of 0 and -4 are shown as 1, and 1.5, which is 150 percent, as
    // the maximum 99.99.
    openOn("<CorrectSpelling similarityType='5' duplicateAction='-1' lowCount='0' maxIter='0' "
           "minRegroup='-4' similarityTreshold='1.5'/>");
    EXPECT_EQ(combo("cmbSimilarity")->currentIndex(), -1);
    EXPECT_EQ(combo("cmbDuplicates")->currentIndex(), -1);
    EXPECT_EQ(get<QSpinBox>("sbLowCount")->value(), 1);
    EXPECT_EQ(get<QSpinBox>("sbMaxIter")->value(), 1);
    EXPECT_EQ(get<QSpinBox>("sbMinRegroup")->value(), 1);
    EXPECT_EQ(get<QDoubleSpinBox>("dsbSimilarity")->value(), 99.99);
    // The adjusted values are for display only. Writing them back while the form is filled would
    // change the settings of a user who merely looked at them.
    EXPECT_EQ(saved(*action), savedBefore);
    EXPECT_EQ(notifications, 0);
}

} // namespace
