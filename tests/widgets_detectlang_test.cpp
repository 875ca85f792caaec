// The DetectLang settings widget, driven through its form, and its two reference pages.

#include "widget_harness.h"

#include <Interface_ActionDetectLang.h>
#include <detectlang/ActionDetectLang.h>
#include <detectlang/EncodingNames.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class DetectLangWidget : public FormTest<ActionDetectLang, Interface_ActionDetectLang>
{
protected:
    QComboBox *encodings() { return get<QComboBox>("cmbEncodings"); }
    QLineEdit *prefix() { return get<QLineEdit>("lePrefix"); }
};

TEST_F(DetectLangWidget, ShowsTheStoredSettingsWithoutChangingThem)
{
    openOn("<DetectLang/>");

    EXPECT_EQ(get<QTabWidget>("tabWidget")->currentIndex(), 0);
    EXPECT_EQ(get<QPushButton>("pbTextColumn")->text(), "text");
    EXPECT_EQ(encodings()->currentText(), "UTF8");
    EXPECT_TRUE(get<QRadioButton>("rbFixedEncoding")->isChecked());
    EXPECT_EQ(get<QPushButton>("pbEncodingCol")->text(), "encoding");
    EXPECT_TRUE(get<QRadioButton>("rbIsPlainText")->isChecked());
    EXPECT_EQ(get<QPushButton>("pbContentLanguage")->text(), "content-language");
    EXPECT_EQ(get<QPushButton>("pbTLDHint")->text(), "tld-hint");
    EXPECT_EQ(get<QPushButton>("pbHTMLLang")->text(), "langTag");
    EXPECT_FALSE(get<QCheckBox>("cbExtendedSet")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("cbBestEffort")->isChecked());
    EXPECT_EQ(prefix()->text(), "");

    // The position in the list serves as the index into encodingNames, so both need the same
    // length and order. A wrong count ends the test here, before the loop compares items that may
    // not exist.
    ASSERT_EQ(encodings()->count(), kEncodingNameCount);
    for (int i = 0; i < kEncodingNameCount; ++i)
        EXPECT_EQ(encodings()->itemText(i), encodingNames[i]);

    form->commitPendingEdits();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(saved(*action), savedBefore);
}

TEST_F(DetectLangWidget, ShowsHtmlAndAColumnEncoding)
{
    // The attribute isHTML is the opposite of the action's isPlainText field. The name in the
    // encoding attribute differs from the listed one only by its case.
    openOn("<DetectLang isHTML='1' fixedEncoding='0' encoding='utf8'/>");
    EXPECT_TRUE(get<QRadioButton>("rbIsHTML")->isChecked());
    EXPECT_FALSE(get<QRadioButton>("rbIsPlainText")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("rbEncodingInColumn")->isChecked());
    EXPECT_EQ(encodings()->currentIndex(), -1); // names are compared exactly
    EXPECT_EQ(action->encoding, "utf8");
    EXPECT_EQ(notifications, 0);

    // The list has no current item, so pick() starts from the first one. The stored "utf8" is
    // replaced only now, by the exact text of the item.
    pick(encodings(), kUtf8Encoding);
    EXPECT_EQ(action->encoding, "UTF8");
}

TEST_F(DetectLangWidget, AnEncodingIndexOutsideTheListIsIgnored)
{
    openOn("<DetectLang/>");
    // The form opens on UTF8, so the next item is one key press away and gives one notification.
    pick(encodings(), kUtf8Encoding + 1);
    EXPECT_EQ(action->encoding, encodingNames[kUtf8Encoding + 1]);
    EXPECT_EQ(notifications, 1);

    // Losing the current item reports the index -1, which must not reach the table or clear the
    // stored name.
    encodings()->setCurrentIndex(-1);
    // The combo box cannot report an index one past its end, so the slot is called directly by
    // name. The check on the result matters: if no such slot were found, nothing would run and the
    // expectations below would hold anyway.
    EXPECT_TRUE(QMetaObject::invokeMethod(form, "on_cmbEncodings_currentIndexChanged",
                                          Q_ARG(int, kEncodingNameCount)));
    EXPECT_EQ(action->encoding, encodingNames[kUtf8Encoding + 1]);
    EXPECT_EQ(notifications, 1);
}

TEST_F(DetectLangWidget, ClicksStoreAndNotifyEveryTime)
{
    openOn("<DetectLang/>");
    click(get<QRadioButton>("rbIsHTML"));
    click(get<QRadioButton>("rbIsHTML"));
    EXPECT_FALSE(action->isPlainText);
    EXPECT_EQ(notifications, 2);
    click(get<QRadioButton>("rbIsPlainText"));
    EXPECT_TRUE(action->isPlainText);
    click(get<QRadioButton>("rbEncodingInColumn"));
    EXPECT_FALSE(action->fixedEncoding);
    click(get<QRadioButton>("rbFixedEncoding"));
    EXPECT_TRUE(action->fixedEncoding);
    click(get<QCheckBox>("cbExtendedSet"));
    click(get<QCheckBox>("cbBestEffort"));
    EXPECT_TRUE(action->extendedSet);
    EXPECT_TRUE(action->bestEffort);
    // Seven clicks, seven notifications: three on the text type, two on the encoding source and
    // two on the check boxes.
    EXPECT_EQ(notifications, 7);

    // Every confirmed column choice is stored and notified, the same column included.
    const struct
    {
        const char *button;
        // A pointer to the member ties each button to its own field, so a button that wrote to a
        // neighbour's field would fail here.
        QString ActionDetectLang::*field;
    } columns[] = {{"pbTextColumn", &ActionDetectLang::col},
                   {"pbEncodingCol", &ActionDetectLang::encodingCol},
                   {"pbContentLanguage", &ActionDetectLang::httpLanguage},
                   {"pbTLDHint", &ActionDetectLang::tldhint},
                   {"pbHTMLLang", &ActionDetectLang::langTag}};
    for (const auto &column : columns) {
        const int before = notifications;
        const QString stored = (*action).*column.field;
        // The first answer repeats the stored name and still notifies, the second changes it, and
        // the third click is cancelled. Three clicks therefore add two.
        answer(stored);
        click(get<QPushButton>(column.button));
        EXPECT_EQ(chooserStart, stored) << column.button;
        answer(QStringLiteral("Q&A"));
        click(get<QPushButton>(column.button));
        EXPECT_EQ((*action).*column.field, "Q&A") << column.button;
        EXPECT_EQ(get<QPushButton>(column.button)->text(), "Q&&A");
        cancelChooser();
        click(get<QPushButton>(column.button));
        EXPECT_EQ(notifications, before + 2) << column.button;
    }
}

TEST_F(DetectLangWidget, PrefixIsTrimmedWhenItsEditingFinishes)
{
    openOn("<DetectLang/>");
    prefix()->setFocus();
    retype(prefix(), "  dl_ ");
    // Typing alone does not store the prefix; the Return key ends the editing and does.
    EXPECT_EQ(action->prefix, "");
    QTest::keyClick(prefix(), Qt::Key_Return);
    EXPECT_EQ(action->prefix, "dl_");
    // Only the stored value loses its blanks. The editor keeps the text as typed.
    EXPECT_EQ(prefix()->text(), "  dl_ ");
    EXPECT_EQ(notifications, 1);

    // Blanks alone are trimmed to nothing, which clears the prefix and counts as a change from
    // "dl_".
    retype(prefix(), "   ");
    QTest::keyClick(prefix(), Qt::Key_Return);
    EXPECT_EQ(action->prefix, "");
    EXPECT_EQ(notifications, 2);

    // Still being typed: only commitPendingEdits() brings it over, once.
    retype(prefix(), "lang_");
    form->commitPendingEdits();
    EXPECT_EQ(action->prefix, "lang_");
    // The prefix is stored by now, so the second commit adds no notification to the three.
    form->commitPendingEdits();
    EXPECT_EQ(notifications, 3);
}

TEST_F(DetectLangWidget, ListsEveryLanguageThatHasACode)
{
    openOn("<DetectLang/>");
    const QString text = get<QPlainTextEdit>("pteLanguages")->toPlainText();
    // The total length and the number of separators pin the whole text, so a language added to or
    // removed from the list has to be reflected in both numbers.
    EXPECT_EQ(text.size(), 4599);
    EXPECT_EQ(text.count(QLatin1String("); ")), 283);
    EXPECT_TRUE(text.startsWith("ENGLISH(en); DANISH(da); DUTCH(nl); "));
    EXPECT_TRUE(text.endsWith("); X_Takri(xx-Takr); "));
    // The leading blank is the end of the previous entry's separator, so the name has to match
    // from its first letter.
    const int teragram = text.indexOf(" TG_UNKNOWN_LANGUAGE(xxx); ");
    EXPECT_GT(teragram, 0);
    // indexOf() gives -1 for a missing text, so being greater than teragram proves both that the
    // entry exists and that it comes later.
    EXPECT_GT(text.indexOf(" UNKNOWN_LANGUAGE(un); "), teragram);
    // Empty brackets would mean that a language without a code was listed.
    EXPECT_FALSE(text.contains("()"));
}

TEST_F(DetectLangWidget, EncodingsPageNamesTheAcceptedEncodings)
{
    openOn("<DetectLang/>");
    const QStringList lines =
        get<QPlainTextEdit>("pteEncodings")->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 82);
    // A line that does not begin with a blank names an encoding in a field of 21 characters.
    QStringList named;
    for (const QString &line : lines) {
        // The empty line is tested first because front() needs at least one character. Lines that
        // begin with a blank carry no name and are skipped.
        if (line.isEmpty() || line.front().isSpace())
            continue;
        named << line.left(21).trimmed();
        // The last character of the field must be a blank. A name of 21 characters or more would
        // fill it and be cut by left(21).
        EXPECT_TRUE(line.size() >= 21 && line.at(20) == QLatin1Char(' ')) << line.toStdString();
    }
    // Encodings that the form offers but the page does not name at the start of a line.
    const QStringList without = {"TSCII",     "TAMIL_MONO",  "TAMIL_BI",   "JAGRAN",
                                 "BHASKAR",   "HTCHANAKYA",  "TAM_ELANGO", "TAM_LTTMBARANI",
                                 "TAM_SHREE", "TAM_TBOOMIS", "TAM_TMNEWS", "TAM_WEBTAMIL"};
    QStringList expected;
    for (int i = 0; i < kEncodingNameCount; ++i)
        if (!without.contains(QLatin1String(encodingNames[i])))
            expected << QLatin1String(encodingNames[i]);
    // The lists are compared in order, so the page must follow the order of encodingNames and
    // spell the names as the combo box does.
    EXPECT_EQ(named, expected);
}

} // namespace
