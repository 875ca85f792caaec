// The BagOfWord settings widget, driven through its form.

#include "widget_harness.h"

#include <Interface_actionBagOfWord.h>
#include <bagofword/ActionBagOfWord.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The accessors search the current form by object name on each call, so they stay right after a
// second form is opened, while a pointer kept from the first form does not.
class BagOfWordWidget : public FormTest<ActionBagOfWord, Interface_actionBagOfWord>
{
protected:
    QPushButton *button(const char *name) { return get<QPushButton>(name); }
    QSpinBox *spinBox(const char *name) { return get<QSpinBox>(name); }
    QRadioButton *radio(const char *name) { return get<QRadioButton>(name); }
    QComboBox *stemmers() { return get<QComboBox>("cbStemmer"); }
    QLineEdit *prefix() { return get<QLineEdit>("lePrefixColName"); }
};

TEST_F(BagOfWordWidget, ShowsTheStoredSettingsWithoutChangingThem)
{
    // An element without attributes, so the values below are the defaults of the action.
    openOn("<BagOfWord/>");

    EXPECT_EQ(button("pbColumnToBag")->text(), "text");
    EXPECT_EQ(prefix()->text(), "T_");
    EXPECT_EQ(spinBox("sbMinWordCount")->value(), 42);
    EXPECT_EQ(spinBox("sbMaxWordLength")->value(), 40);
    EXPECT_TRUE(radio("rbConstantStemmer")->isChecked());
    EXPECT_EQ(stemmers()->currentText(), "ENGLISH");
    EXPECT_EQ(button("pbLanguage")->text(), "Language1");
    EXPECT_FALSE(get<QCheckBox>("cbTFIDF")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("cbEOBL")->isChecked());

    // The library's own names are lower case; the list shows them upper-cased, in its order.
    QStringList library;
    for (const char *const *name = ActionBagOfWord::stemmerAlgorithmList(); *name; ++name)
        library << QString::fromUtf8(*name).toUpper();
    QStringList items;
    for (int i = 0; i < stemmers()->count(); ++i)
        items << stemmers()->itemText(i);
    EXPECT_EQ(items, library);

    // With nothing edited, a commit must find no difference. savedBefore was taken before the form
    // was built, so the comparison also catches a value changed while the form was filled.
    form->commitPendingEdits();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(saved(*action), savedBefore);
}

TEST_F(BagOfWordWidget, ClicksStoreTheirValue)
{
    openOn("<BagOfWord/>");
    click(get<QCheckBox>("cbTFIDF"));
    EXPECT_TRUE(action->tfidf);
    click(get<QCheckBox>("cbEOBL"));
    EXPECT_TRUE(action->eol);
    EXPECT_EQ(notifications, 2);

    // A radio button notifies on every click, even when the mode stays.
    click(radio("rbNoStemmer"));
    click(radio("rbNoStemmer"));
    // The buttons stand for the modes by number: 0 for no stemmer, 1 for the constant one and 2
    // for the variable one.
    EXPECT_EQ(action->mode, 0);
    EXPECT_EQ(notifications, 4);
    click(radio("rbVariableStemmer"));
    EXPECT_EQ(action->mode, 2);
    click(radio("rbConstantStemmer"));
    EXPECT_EQ(action->mode, 1);
    EXPECT_EQ(notifications, 6);
}

TEST_F(BagOfWordWidget, ValuesAndTheStemmerStoreOnlyAChange)
{
    openOn("<BagOfWord/>");
    // retype() empties the editor first, which must not notify; the single digit then gives the
    // one notification.
    retype(spinBox("sbMinWordCount"), "7");
    EXPECT_EQ(action->minCount, 7);
    EXPECT_EQ(notifications, 1);
    // "1" is below the minimum of 5 and changes nothing; "12" does.
    retype(spinBox("sbMaxWordLength"), "12");
    EXPECT_EQ(action->maxWordLen, 12);
    EXPECT_EQ(notifications, 2);

    const int english = stemmers()->currentIndex();
    pick(stemmers(), english + 1);
    // The action keeps the text of the item, not its index. The two items are neighbours, so each
    // move takes one key press and gives one notification.
    EXPECT_EQ(action->stemmer, stemmers()->itemText(english + 1));
    EXPECT_EQ(notifications, 3);
    pick(stemmers(), english);
    EXPECT_EQ(action->stemmer, "ENGLISH");
    EXPECT_EQ(notifications, 4);
}

TEST_F(BagOfWordWidget, StoresOnlyAConfirmedOtherColumn)
{
    openOn("<BagOfWord column='body' language='lang'/>");
    // Confirming the column that is already stored opens the chooser but neither stores nor
    // notifies.
    answer(QStringLiteral("body"));
    click(button("pbColumnToBag"));
    EXPECT_EQ(chooserStart, "body");
    EXPECT_EQ(notifications, 0);

    answer(QStringLiteral("R&D notes"));
    click(button("pbColumnToBag"));
    EXPECT_EQ(action->column, "R&D notes");
    // A single & in a button's text marks a shortcut letter, so the form doubles it for display
    // while the action keeps the plain name.
    EXPECT_EQ(button("pbColumnToBag")->text(), "R&&D notes"); // shown as typed, no shortcut
    EXPECT_EQ(notifications, 1);

    cancelChooser();
    click(button("pbLanguage"));
    // The chooser starts on the stored name. The cancel leaves that name in place, so the next
    // choice starts from it again.
    EXPECT_EQ(chooserStart, "lang");
    EXPECT_EQ(action->language, "lang");
    answer(QStringLiteral("idiom"));
    click(button("pbLanguage"));
    EXPECT_EQ(action->language, "idiom");
    EXPECT_EQ(button("pbLanguage")->text(), "idiom");
    EXPECT_EQ(notifications, 2);
    // Four clicks opened the chooser four times, but the repeated column and the cancel stored
    // nothing, hence two notifications.
    EXPECT_EQ(chooserCalls, 4);
}

// A column's name is shown on one line, cut at the end when it is long, so that the form keeps
// its width; the tooltip shows it whole, as text. The stored name is whole.
TEST_F(BagOfWordWidget, ALongColumnNameIsShownCutAndWholeInTheTooltip)
{
    // 53 characters six times over, 318 in all, ending in a blank that the tooltip must keep. The
    // & checks the escaping in the cut text and in the tooltip.
    const QString question =
        QStringLiteral("How satisfied were you with the service & the staff? ").repeated(6);
    const struct
    {
        QString name;
        QString shown; // empty: cut at the end
        // Empty when the button already shows the whole name. The third name fits, but its line
        // break is shown as a blank, so the tooltip has to give the original; its tags must appear
        // as text, not as bold type.
        QString tip;
    } cases[] = {
        {QStringLiteral("R&D notes"), QStringLiteral("R&&D notes"), QString()},
        {question, QString(), question},
        {QStringLiteral("<b>total</b>\nin euros"), QStringLiteral("<b>total</b> in euros"),
         QStringLiteral("<b>total</b>\nin euros")},
    };
    openOn("<BagOfWord/>");
    QPushButton *column = button("pbColumnToBag");
    // The limit is 40 average characters in the button's own font, so it holds whatever font the
    // platform supplies.
    const int widest = column->fontMetrics().averageCharWidth() * 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        answer(c.name);
        click(column);
        EXPECT_EQ(action->column, c.name);
        if (c.shown.isEmpty()) {
            // U+2026 is the ellipsis that marks the cut.
            EXPECT_TRUE(column->text().endsWith(QChar(0x2026))) << column->text().toStdString();
        } else {
            EXPECT_EQ(column->text(), c.shown);
        }
        // The size hint is the width the button asks of the layout, so this is what would stretch
        // the form.
        EXPECT_LT(column->sizeHint().width(), widest);
        EXPECT_EQ(shownTip(column), c.tip);
    }

    // As the form opens on a stored name.
    action = load<ActionBagOfWord>(QStringLiteral("<BagOfWord language='%1'/>")
                                       .arg(question.toHtmlEscaped())
                                       .toUtf8()
                                       .constData());
    // Opening the second form deletes the first, so column must not be used from here on; the
    // button is looked up afresh. The name was escaped above because a bare & is not valid in XML.
    form = open<Interface_actionBagOfWord>(*action);
    EXPECT_LT(button("pbLanguage")->sizeHint().width(), widest);
    EXPECT_EQ(shownTip(button("pbLanguage")), question);
}

TEST_F(BagOfWordWidget, CommitCopiesThePrefixAndTheShownLimits)
{
    // Both values lie below what their spin boxes accept. The boxes show their minimums, 1 and 5,
    // while the action keeps 0 and 3 until a commit.
    openOn("<BagOfWord minCount='0' maxWordLen='3'/>");
    EXPECT_EQ(spinBox("sbMinWordCount")->value(), 1);
    EXPECT_EQ(spinBox("sbMaxWordLength")->value(), 5);
    EXPECT_EQ(action->minCount, 0);
    EXPECT_EQ(action->maxWordLen, 3);

    // Typing a prefix does not store it. The blanks around it are part of the test: this form
    // keeps them.
    retype(prefix(), " W_ ");
    EXPECT_EQ(action->prefix, "T_");
    EXPECT_EQ(notifications, 0);

    form->commitPendingEdits();
    EXPECT_EQ(action->prefix, " W_ ");
    EXPECT_EQ(action->minCount, 1);
    EXPECT_EQ(action->maxWordLen, 5);
    // One notification for each field that changed: the prefix, 0 to 1 and 3 to 5. The second
    // commit finds the fields equal to the editors and adds none.
    EXPECT_EQ(notifications, 3);
    form->commitPendingEdits();
    EXPECT_EQ(notifications, 3);
}

TEST_F(BagOfWordWidget, KeepsStoredValuesItCannotShow)
{
    // No button stands for mode 7, so the constant one is shown checked, and "english" matches no
    // upper-case item. Neither may be written back just because the form was opened.
    openOn("<BagOfWord mode='7' stemmer='english'/>");
    EXPECT_TRUE(radio("rbConstantStemmer")->isChecked());
    EXPECT_EQ(stemmers()->currentIndex(), -1);
    EXPECT_EQ(saved(*action), savedBefore);
    EXPECT_EQ(notifications, 0);

    pick(stemmers(), stemmers()->findText("ENGLISH"));
    EXPECT_EQ(action->stemmer, "ENGLISH");
    // Choosing a stemmer writes the stemmer only; the mode stays 7 although the checked button
    // stands for 1.
    EXPECT_EQ(action->mode, 7);
}

} // namespace
