/*
 * Feeds Transliterator raw UTF-16 bytes, low byte first, and compares the decoded result with
 * written expectations and with a second, plainer implementation of the same rules. The tests go
 * through transliterate(), which packs the input, sizes the output buffer from growthFactor(),
 * converts and unpacks. oracle() reads the unidecodePages table directly, so buildUnidecodePages()
 * has to run before it; the fixture does that once for the suite. A null string stands for a
 * failed conversion and an empty one for a conversion that produced nothing.
 */
#include "UnidecodeTable.h"
#include "transliterate/Transliterator.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace {

class TransliteratorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(buildUnidecodePages()); }
};

QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The first offset bytes are padding and stay zero. "A" with offset 1 becomes 00 41 00, so the
// text starts at an odd index.
std::vector<unsigned char> bytesOf(const QString &text, int offset = 0)
{
    std::vector<unsigned char> bytes(offset + 2 * text.size());
    for (int i = 0; i < text.size(); ++i) {
        bytes[offset + 2 * i] = text[i].unicode() & 0xFF;
        bytes[offset + 2 * i + 1] = text[i].unicode() >> 8;
    }
    return bytes;
}

// The converted text, or a null string when the conversion failed. offset shifts the input off
// its natural alignment.
QString transliterate(const QString &text, int err, const QString &replacement = QString(),
                      int offset = 0)
{
    const Transliterator t(err, replacement);
    const std::vector<unsigned char> in = bytesOf(text, offset);
    // Sized in bytes: two units with a growth factor of 15 get 2 * 2 * 15 = 60. convert() takes
    // and returns counts of 16-bit units, not bytes.
    std::vector<unsigned char> out(2 * std::size_t(text.size()) * t.growthFactor());
    const std::int64_t n = t.convert(in.data() + offset, text.size(), out.data());
    if (n < 0)
        return QString();
    QString result(int(n), Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        result[i] = QChar(out[2 * i] | (out[2 * i + 1] << 8));
    // Null is kept for failure, so a conversion that dropped everything must come back empty but
    // not null.
    return result.isNull() ? QString(QLatin1String("")) : result;
}

// By number, mode 0 drops a character without a table entry, 1 fails on it, 2 writes the
// replacement ("?" when none is given) and 3 keeps it.
TEST_F(TransliteratorTest, TextsOverTheFourModes)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Its low 16 bits are 0x0041, so a conversion that cut the code point short would give "A".
    const QString privateUse = QString::fromUcs4(U"\U000F0041");
    const QString loneHigh = QString(QChar(0xD83D));
    const QString loneLow = QString(QChar(0xDE00));
    const struct
    {
        QString text;
        QString ignore, replace, preserve; // Strict fails exactly when preserve != ignore
    } rows[] = {
        {u16(u"Crème Brûlée"), u16(u"Creme Brulee"), u16(u"Creme Brulee"), u16(u"Creme Brulee")},
        {u16(u"北京"), u16(u"Bei Jing "), u16(u"Bei Jing "), u16(u"Bei Jing ")},
        {u16(u"€5"), u16(u"EUR5"), u16(u"EUR5"), u16(u"EUR5")},
        {u16(u"Москва ½"), u16(u"Moskva  1/2 "), u16(u"Moskva  1/2 "), u16(u"Moskva  1/2 ")},
        {u16(u"a\u00ADb\u0627c"), u16(u"abc"), u16(u"abc"),
         u16(u"abc")}, // empty entries: dropped in every mode
        {u16(u"x") + emoji + u16(u"y"), u16(u"xy"), u16(u"x?y"), u16(u"x") + emoji + u16(u"y")},
        {privateUse, u16(u""), u16(u"?"), privateUse},
        {u16(u"\u0800"), u16(u""), u16(u"?"), u16(u"\u0800")},
        {u16(u"a") + loneHigh, u16(u"a"), u16(u"a?"), u16(u"a") + loneHigh},
        {loneLow + u16(u"b"), u16(u"b"), u16(u"?b"), loneLow + u16(u"b")},
        {loneLow + loneHigh, u16(u""), u16(u"??"),
         loneLow + loneHigh}, // the wrong order is no pair
        {u16(u"\u0085\t\n"), u16(u"\t\n"), u16(u"\t\n"), u16(u"\t\n")},
        {u16(u""), u16(u""), u16(u""), u16(u"")},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(transliterate(row.text, 0), row.ignore) << row.text.toStdString();
        EXPECT_EQ(transliterate(row.text, 2), row.replace) << row.text.toStdString();
        EXPECT_EQ(transliterate(row.text, 3), row.preserve) << row.text.toStdString();
        // QString compares null and empty as equal, so failure is tested with isNull(). The emoji
        // row has "xy" for ignore but keeps the emoji for preserve, so strict must fail; "EUR5" is
        // the same in both, so strict must succeed.
        EXPECT_EQ(transliterate(row.text, 1).isNull(), row.preserve != row.ignore)
            << row.text.toStdString();
        if (row.preserve == row.ignore) {
            EXPECT_EQ(transliterate(row.text, 1), row.ignore);
        }
    }
}

TEST_F(TransliteratorTest, OtherModeNumbersPreserve)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    for (int err : {-1, 4, 42})
        EXPECT_EQ(transliterate(u16(u"é") + emoji, err), u16(u"e") + emoji) << err;
}

// The factor is the number of output units reserved per input unit. Replacements of 0 and 6 units
// leave it at 15, one of 20 raises it to 20, and fifty unknown units then need exactly 50 * 20 =
// 1000.
TEST_F(TransliteratorTest, LongReplacementRaisesTheGrowthFactor)
{
    const QString six = QStringLiteral("<?!?!>");
    const QString twenty = QStringLiteral("[unknown-character!]");
    EXPECT_EQ(Transliterator(2, QString()).growthFactor(), 15);
    EXPECT_EQ(Transliterator(2, six).growthFactor(), 15);
    EXPECT_EQ(Transliterator(2, twenty).growthFactor(), 20);

    const QString unknown = QString(QChar(0x0800));
    EXPECT_EQ(transliterate(u16(u"a") + unknown + u16(u"b"), 2, six), u16(u"a") + six + u16(u"b"));
    // Every unit unknown: the output fills the whole bounded buffer.
    EXPECT_EQ(transliterate(unknown.repeated(50), 2, twenty), twenty.repeated(50));
}

// The rules again, written plainly over code points.
QString oracle(const QString &text, int err, const QString &replacement)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        int units = 1;
        // Only a high surrogate directly followed by a low one is a pair; any other surrogate is
        // looked up as a code point of its own.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const char *entry = nullptr;
        // A page holds 256 entries: U+20AC is entry 0xAC of page 0x20. The 503 pages end at
        // U+1F6FF.
        if (cp < 0xF0000 && cp / 256 < 503 && unidecodePages[cp / 256])
            entry = unidecodePages[cp / 256][cp % 256];
        // ASCII passes before the table is consulted. An empty entry is still a non-null pointer,
        // so it counts as known and adds nothing, even in strict mode.
        if (cp < 0x80)
            out += QChar(char16_t(cp));
        else if (entry)
            out += QLatin1String(entry);
        else if (err == 1)
            return QString();
        else if (err == 2)
            out += replacement.isEmpty() ? QStringLiteral("?") : replacement;
        else if (err != 0)
            out += text.mid(i, units);
        // Steps over the low half of a pair, which therefore gives one "?" and not two.
        i += units - 1;
    }
    return out.isNull() ? QString(QLatin1String("")) : out;
}

TEST_F(TransliteratorTest, RandomTextAgreesWithThePlainRules)
{
    // The fixed seed draws the same texts on each run, so the round number identifies a failing
    // case.
    QRandomGenerator random(20261230);
    // The last two ranges meet where the table ends. The surrogate range yields lone halves that
    // may also form pairs by chance.
    const char32_t ranges[][2] = {{0x20, 0x7F},       {0x80, 0x3FF},      {0x400, 0x4FF},
                                  {0x4E00, 0x9FFF},   {0xD800, 0xDFFF},   {0xAC00, 0xD7A3},
                                  {0x1D400, 0x1D7FF}, {0x1F100, 0x1F6FF}, {0x1F700, 0x10FFFF}};
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = random.bounded(0, 80);
        while (text.size() < length) {
            const auto &range = ranges[random.bounded(int(std::size(ranges)))];
            const char32_t cp = range[0] + random.bounded(quint32(range[1] - range[0] + 1));
            if (cp <= 0xFFFF)
                text += QChar(char16_t(cp));
            else
                text += QString::fromUcs4(&cp, 1);
        }
        // Draws 0 to 4, where 4 must act as preserve. Odd rounds also shift the input by one byte.
        const int err = random.bounded(0, 5);
        const QString replacement = random.bounded(2) ? QString() : QStringLiteral("<>");
        EXPECT_EQ(transliterate(text, err, replacement, round % 2), oracle(text, err, replacement))
            << "round " << round;
    }
}

} // namespace
