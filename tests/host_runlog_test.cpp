// How a message shows on a terminal: its control characters escaped, and the cut of a line that
// the run log replaces, by the columns that its characters take and never inside one.

#include "RunLog.h"

#include <gtest/gtest.h>

namespace {

// A control character would be a command to the terminal, and a format character would turn or
// hide what follows: each is shown by its code instead, and tab and line feed, which lay out a
// message, stay, as every other character does.
TEST(RunLogTest, ControlCharactersAreEscaped)
{
    const struct
    {
        QString text, shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"\x1b[2J", "\\x1b[2J"},                    // clear the screen
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"}, // set the window's title
        {QString::fromUtf8("a\0b", 3), "a\\x00b"},
        {"\r\b\x1f", "\\x0d\\x08\\x1f"},
        {"\x7f", "\\x7f"},
        {"\u0080\u009b2J\u009f", "\\x80\\x9b2J\\x9f"}, // C1, as CSI
        {"\u00a0Köln 北京 \U0001F600", "\u00a0Köln 北京 \U0001F600"},
        // what would turn the text around, hide a part of it or seem to end its line
        {"file\u202Evsc.exe", "file\\u202Evsc.exe"},
        {"\u202A\u202B\u202C\u202D \u2066\u2067\u2068\u2069",
         "\\u202A\\u202B\\u202C\\u202D \\u2066\\u2067\\u2068\\u2069"},
        {"a\u200Bb\u200Cc\u200Dd\u200Ee\u200Ff", "a\\u200Bb\\u200Cc\\u200Dd\\u200Ee\\u200Ff"},
        {"one\u2028two\u2029three", "one\\u2028two\\u2029three"},
        {QString(QChar(0xFEFF)) + "4", "\\uFEFF4"},
        {"\u2010\u2030\u2065\u206A", "\u2010\u2030\u2065\u206A"}, // their neighbours stay
        // a surrogate without its other half, alone, at either end, or between two characters
        {QString(QChar(0xDC80)) + "x" + QChar(0xD83D), "\\uDC80x\\uD83D"},
        {QString("a") + QChar(0xDFFF) + QChar(0xD800) + "b", "a\\uDFFF\\uD800b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(escapeControls(c.text).toStdString(), c.shown.toStdString());
    }
}

TEST(RunLogTest, ALineIsCutToTheColumnsItsCharactersTake)
{
    const struct
    {
        QString text;
        int columns;
        QString kept;
    } cases[] = {
        {"Pass 1/6: 24.35 %", 0, "Pass 1/6: 24.35 %"},
        {"Pass 1/6: 24.35 %", 17, "Pass 1/6: 24.35 %"},
        {"Pass 1/6: 24.35 %", 8, "Pass 1/6"},
        {"Köln, Zürich", 5, "Köln,"},           // two bytes, one column
        {"北京 Beijing", 3, "北"},              // wide: two columns each
        {"e\u0301te\u0301", 2, "e\u0301t"},     // a combining accent takes none, and stays
        {"\U0001F600 smile", 3, "\U0001F600 "}, // wide, and outside the BMP
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.columns));
        EXPECT_EQ(fitToColumns(c.text, c.columns).toStdString(), c.kept.toUtf8().toStdString());
    }
}

} // namespace
