// How a message shows on a terminal: its control characters escaped, and the cut of a line that
// the run log replaces, by the columns that its characters take and never inside one.

#include "FileNames.h"
#include "RunLog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextCodec>
#include <gtest/gtest.h>
#include <memory>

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
        // a surrogate without its other half, alone, at either end, or between two characters;
        // one that stands for a byte of a name that is not UTF-8 shows that byte
        {QString(QChar(0xDC7F)) + "x" + QChar(0xD83D), "\\uDC7Fx\\uD83D"},
        {QString(QChar(0xDC80)) + "x" + QChar(0xD83D), "\\x80x\\uD83D"},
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

// The run log shows at most 400 bytes of a line, each line of a message on its own, and cuts
// the rest before a whole character: a surrogate pair, or the code of one that it escapes.
TEST(RunLogTest, ALongLineIsCutBeforeAWholeCharacter)
{
    const QString a399(399, 'a');
    const struct
    {
        QString text, shown;
    } cases[] = {
        {QString(400, 'a'), QString(400, 'a')},
        {QString(401, 'a'), QString(400, 'a') + "… (1 more byte)"},
        {"x\n" + QString(500, 'a') + "\ny\n",
         "x\n" + QString(400, 'a') + "… (100 more bytes)\ny\n"},
        {a399 + QChar(0xD800), a399 + "… (6 more bytes)"}, // a lone surrogate, as \uD800
        {QString(396, 'a') + QChar(0xDCFE), QString(396, 'a') + "\\xFE"}, // a name's byte FE
        {QString(397, 'a') + QChar(0xDCFE), QString(397, 'a') + "… (4 more bytes)"},
        {QString(398, 'a') + "\U0001F600", QString(398, 'a') + "… (4 more bytes)"},
        {QString(396, 'a') + "\U0001F600", QString(396, 'a') + "\U0001F600"},
    };
    keepFileNameBytes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(shownLines(c.text).toStdString(), c.shown.toStdString());
    }
}

// A name's bytes that are not UTF-8 are kept through the text that the program makes of them,
// and a message shows each as \xHH; valid UTF-8 reads as it is, a look-alike of the bytes
// (U+FFFD) included, and a character whose second half lies among the kept bytes' units stays
// a character.
TEST(RunLogTest, ANamesBytesComeBackWholeAndShowEscaped)
{
    keepFileNameBytes();
    const struct
    {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"plain.csv", "plain.csv"},
        {"K\xc3\xb6ln \xe5\x8c\x97", "Köln 北"},
        {"out\xfe.csv", "out\\xFE.csv"},
        {"out\xef\xbf\xbd.csv", "out\uFFFD.csv"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"cut \xe5\x8c", "cut \\xE5\\x8C"},
        {"\xc0\xaf overlong", "\\xC0\\xAF overlong"},
        {"\xed\xb2\x80 a surrogate", "\\xED\\xB2\\x80 a surrogate"},
        {"\xf4\x90\x80\x80 past U+10FFFF", "\\xF4\\x90\\x80\\x80 past U+10FFFF"},
        {"\xf0\x90\x82\x80", "\U00010080"}, // its low surrogate is U+DC80
        {"\x80\xc3\xb6\xbf", "\\x80ö\\xBF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString name = QFile::decodeName(c.bytes);
        EXPECT_EQ(QFile::encodeName(name).toStdString(), c.bytes.toStdString());
        EXPECT_EQ(escapeControls(name).toStdString(), c.shown.toStdString());
    }

    // Random bytes come back.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes;
        for (int n = random.bounded(16); n > 0; --n)
            bytes.append(
                char(random.bounded(2) ? random.bounded(1, 256) : 0x80 + random.bounded(0x80)));
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString name = QFile::decodeName(bytes);
        ASSERT_EQ(QFile::encodeName(name).toHex().toStdString(), bytes.toHex().toStdString());
        // Read in pieces, a sequence cut between two waits for the next; an ASCII byte ends it.
        const QByteArray stream = bytes + 'x';
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString pieces;
        for (int at = 0; at < stream.size();) {
            const int n = qMin(int(random.bounded(1, 4)), stream.size() - at);
            pieces += decoder->toUnicode(stream.constData() + at, n);
            at += n;
        }
        EXPECT_EQ(pieces, QFile::decodeName(stream));
    }
}

} // namespace
