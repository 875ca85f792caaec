// upperCase against its twin, QString::toUpper: every code point in texts long enough to be cut
// into pieces, the cuts at and beside surrogate pairs and lone surrogates, and random texts that
// mix the code points that become several units with every other kind. A text with a lone high
// surrogate is upper-cased whole, and the tests show why: its pieces would not be its twin.
#include "UpperCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void appendCodePoint(QString &text, char32_t c)
{
    if (c < 0x10000) {
        text += QChar(char16_t(c));
    } else {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    }
}

QString codePoint(char32_t c)
{
    QString text;
    appendCodePoint(text, c);
    return text;
}

bool grows(char32_t c)
{
    const QString text = codePoint(c);
    return text.toUpper().size() > text.size();
}

// The code points whose upper case is longer than they are, as toUpper gives it; looked for in
// runs of 256, each alone only in a run that grows. The lone high surrogates are looked at
// alone, since toUpper takes each with the unit after it.
const std::vector<char32_t> &growingCodePoints()
{
    static const std::vector<char32_t> found = [] {
        std::vector<char32_t> codePoints;
        for (char32_t run = 0; run <= 0x10FFFF; run += 256) {
            QString text;
            for (char32_t c = run; c < run + 256; ++c) {
                if (!QChar::isHighSurrogate(c))
                    appendCodePoint(text, c);
            }
            const bool highs = QChar::isHighSurrogate(run);
            if (!highs && text.toUpper().size() == text.size())
                continue;
            for (char32_t c = run; c < run + 256; ++c) {
                if (grows(c))
                    codePoints.push_back(c);
            }
        }
        return codePoints;
    }();
    return found;
}

void expectTwins(const QString &text, const char *what)
{
    const QString expected = text.toUpper();
    const QString got = upperCase(text);
    if (got == expected)
        return;
    int at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    ADD_FAILURE() << what << ": " << text.size() << " units, the first difference at unit " << at;
}

TEST(UpperCaseTest, TheCodePointsThatGrowAreThere)
{
    // Without them the other tests would not reach the growing results.
    const auto &growing = growingCodePoints();
    EXPECT_NE(std::find(growing.begin(), growing.end(), U'\u00DF'), growing.end());
    EXPECT_NE(std::find(growing.begin(), growing.end(), U'\uFB03'), growing.end());
    EXPECT_EQ(QString::fromUtf16(u"stra\u00DFe \uFB03").toUpper(), "STRASSE FFI");
}

// All the code points in order, from each of the first few offsets, so that each one falls at a
// different place in its piece and some pairs straddle the end of one. The lone high surrogates
// have texts of their own.
TEST(UpperCaseTest, EveryCodePointInALongText)
{
    QString all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!QChar::isHighSurrogate(c))
            appendCodePoint(all, c);
    }
    for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        expectTwins(QString(offset, QLatin1Char('a')) + all, "every code point");
    }
}

// Each lone high surrogate, before and after a letter and a growing code point.
TEST(UpperCaseTest, LoneHighSurrogates)
{
    const QString before = QString(kUpperCasePiece, QLatin1Char('a')) + QChar(0xDF);
    const QString after = QString(QChar(0xDF)) + QString(kUpperCasePiece, QLatin1Char('b'));
    for (char16_t unit = 0xD800; unit <= 0xDBFF; ++unit)
        expectTwins(before + QChar(unit) + after, "a lone high surrogate");
    expectTwins(before + QChar(0xD800), "a lone high surrogate at the end");
}

// Each code point that grows, some pairs with a case of their own, and lone surrogates, just
// before, across and just after the end of the first piece, with growing code points after it.
TEST(UpperCaseTest, TheEndOfAPiece)
{
    std::vector<QString> units;
    for (char32_t c : growingCodePoints())
        units.push_back(codePoint(c));
    for (char32_t c : {U'\U00010428', U'\U0001E922', U'\U0010FFFF'})
        units.push_back(codePoint(c));
    for (char16_t unit : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'})
        units.push_back(QString(QChar(unit)));
    units.push_back(QString(QChar(u'\xDC00')) + QChar(u'\xD800'));
    const QString tail = QString(8, QChar(u'\xDF')) + QString(kUpperCasePiece, QLatin1Char('x'));
    for (const QString &unit : units) {
        for (int before = kUpperCasePiece - 3; before <= kUpperCasePiece + 1; ++before) {
            const QString what = QStringLiteral("%1 unit(s) from %2 after %3 units")
                                     .arg(unit.size())
                                     .arg(unit[0].unicode(), 4, 16, QLatin1Char('0'))
                                     .arg(before);
            expectTwins(QString(before, QLatin1Char('x')) + unit + tail, qPrintable(what));
        }
    }
}

// Random texts from every kind of code point, at the lengths where the path changes and at
// random lengths up to several pieces.
TEST(UpperCaseTest, RandomTexts)
{
    std::mt19937 random(20270101);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto &growing = growingCodePoints();
    // A quarter of the texts may have lone high surrogates, and so are upper-cased whole.
    bool loneHighs = false;
    const auto randomCodePoint = [&]() -> char32_t {
        switch (pick(9)) {
        case 0:
        case 1:
            return U'a' + pick(26);
        case 2:
            return growing[pick(int(growing.size()))];
        case 3:
            return 0xC0 + pick(0x40);
        case 4:
            return 0xDC00 + pick(0x400);
        case 5:
            return 0x10000 + pick(0x100000);
        case 6:
            return U'\U00010428' + pick(40);
        case 7:
            if (loneHighs)
                return 0xD800 + pick(0x400);
            Q_FALLTHROUGH();
        default:
            const char32_t c = pick(0x10000);
            return QChar::isHighSurrogate(c) && !loneHighs ? c + 0x400 : c;
        }
    };
    const int p = kUpperCasePiece;
    const int edges[] = {0, 1, p - 1, p, p + 1, 2 * p - 1, 2 * p, 2 * p + 1, 3 * p + 1};
    for (int round = 0; round < 600; ++round) {
        loneHighs = round % 4 == 3;
        const int length = round < 300 ? edges[round % std::size(edges)] : pick(5 * p);
        QString text;
        while (text.size() < length)
            appendCodePoint(text, randomCodePoint());
        if (text.size() > length) {
            // The last pair went past the length: a letter in its place.
            text.chop(2);
            text += QLatin1Char('z');
        }
        expectTwins(text, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

} // namespace
