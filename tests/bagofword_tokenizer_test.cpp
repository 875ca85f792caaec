#include "bagofword/BagOfWordTokenizer.h"

#include "StringVectorRBT.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

class CollectingSink : public BagOfWordTokenizer::WordSink
{
public:
    Words words;
    void addWord(char *bytes, int length) override
    {
        const char kept = bytes[length];
        bytes[length] = '\0'; // a sink may terminate in place, as the string store does
        words.emplace_back(bytes);
        bytes[length] = kept;
    }
};

struct Settings
{
    int maxWordLen = 40;
    bool eol = false;
    QStringList phrases;
};

Words tokenize(const QString &text, const Settings &settings = {})
{
    StringVectorRBT phrases(500, -1, 0);
    for (const QString &phrase : settings.phrases)
        phrases.insert(phrase.toUtf8().constData());
    BagOfWordTokenizer tokenizer;
    tokenizer.maxWordLen = settings.maxWordLen;
    tokenizer.eol = settings.eol;
    tokenizer.phrases = settings.phrases.isEmpty() ? nullptr : &phrases;
    CollectingSink sink;
    tokenizer.collectWords(text.constData(), text.size(), sink);
    return sink.words;
}

struct Case
{
    const char *text; // UTF-8
    Settings settings;
    Words words;
};

const Settings eol{40, true, {}};
const Settings shortWords{5, false, {}};
const Settings cities{40, false, {"new-york", "u.s.a"}};

const Case cases[] = {
    {"Hello, World", {}, {"hello", "world"}},
    {"École école naïve", {}, {"ecole", "ecole", "naive"}},
    {"ÆSIR Straße", {}, {"æsir", "straße"}},
    {"a\tb", {}, {"a", "b"}},
    {"a b", {}, {"a", "b"}},
    {"a\nb", {}, {"a", "b"}},
    {"\t\n  a\u00a0b\u2028", {}, {"a", "b"}},
    {"100% $100 2014 3d abc123 1,000", {}, {"%", "$", "3d", "abc123"}},
    {"12‰ 5€", {}, {"‰", "€"}},
    {"prix:100€", {}, {"prix", "€"}},
    {"prix:100€", {40, false, {"x"}}, {"prix", "100€"}},
    {"inter-\nnational", eol, {"international"}},
    {"inter-\r\nnational", eol, {"international"}},
    {"inter-\nnational", {}, {"inter", "national"}},
    {"well-known x-\n", eol, {"well", "known", "x"}},
    {"abcde abcdef", shortWords, {"abcde"}},
    // The limit applies to the trimmed chunk, to the untrimmed piece, and not to phrases.
    {"123456% x,123456%", {3, false, {}}, {"%", "x"}},
    {"x,abcdefgh", {3, false, {"q"}}, {"x", "abcdefgh"}},
    {"new-york", cities, {"new-york"}},
    {"the.new-york.times", cities, {"the", "new-york", "times"}},
    {"new-york.times", cities, {"new-york", "times"}},
    {"the.new-york", cities, {"the", "new-york"}},
    {"u.s.a.", cities, {"u.s.a"}},
    {"...u.s.a.", cities, {"u.s.a"}},
    {"...u.s.a", cities, {"u", "s", "a"}},
    {"the.city.of.x 12:30 $5.100%", cities, {"the", "city", "of", "x", "$", "%"}},
    // Entries are matched against the folded text.
    {"New-York", {40, false, {"New-York"}}, {"new", "york"}},
    // A break of several bytes does not leave its tail at the start of the next piece.
    {"the«new-york»times", cities, {"the", "new-york", "times"}},
    {"«a»", cities, {"a"}},
    {"", {}, {}},
    {" \t \t ", {}, {}},
    {"... ,;! --", {}, {}},
    {"😀x 𝐀b", {}, {"x", "ab"}},
};

TEST(BagOfWordTokenizer, WordsOfTexts)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokenize(QString::fromUtf8(c.text), c.settings), c.words);
    }
}

// Random texts of the characters that take the tokeniser's every path: words never hold a
// separator, stay within the limit outside the phrase path, and the same text gives the same
// words again (run under the address sanitizer, this also guards the in-place buffers).
TEST(BagOfWordTokenizer, RandomTextsGiveWellFormedWords)
{
    const char16_t alphabet[] = {u'a',   u'Z',   u'7',   u'0',   u'-',   u'.',   u'%',   u'$',
                                 u'\n',  u'\r',  u'\t',  u' ',   0x00A0, 0x00E9, 0x0301, 0x20AC,
                                 0x2014, 0x2028, 0xFDFA, 0xD83D, 0xDE00, 0xDC00, 0x00AB, 0x0000};
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(rng() % 40);
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[rng() % (sizeof alphabet / sizeof alphabet[0])]);
        const Settings settings{int(rng() % 6) + 1, bool(rng() % 2),
                                rng() % 2 ? QStringList{"a-a", "a.7"} : QStringList{}};
        const Words words = tokenize(text, settings);
        ASSERT_EQ(tokenize(text, settings), words);
        for (const std::string &word : words) {
            ASSERT_FALSE(word.empty());
            ASSERT_EQ(word.find_first_of(" \t"), std::string::npos);
            const auto codePoints = std::count_if(word.begin(), word.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            if (settings.phrases.isEmpty()) {
                ASSERT_LE(codePoints, settings.maxWordLen) << word;
            }
        }
    }
}

TEST(BagOfWordTokenizer, LongDecompositionsFitTheBuffer)
{
    // U+FDFA folds to 18 code points, four words separated by spaces; 500 of them in a row
    // join into one chunk that is far longer than four code points per unit.
    const QString ligature(QChar(0xFDFA));
    const Words words = tokenize(ligature.repeated(500));
    ASSERT_EQ(words.size(), 1 + 3 * 500u);
    EXPECT_EQ(words.front(), tokenize(ligature).front());
    EXPECT_EQ(tokenize(ligature).size(), 4u);
}

TEST(BagOfWordTokenizer, FoldingMatchesQtAndStaysWithinItsBound)
{
    char32_t out[BagOfWordTokenizer::maxFoldedCodePoints];
    int longest = 0;
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const QChar pair[] = {QChar(QChar::highSurrogate(cp)), QChar(QChar::lowSurrogate(cp))};
        const QString text =
            QChar::requiresSurrogates(cp) ? QString(pair, 2) : QString(QChar(char16_t(cp)));
        const QChar *cursor = text.constData();
        const int got = BagOfWordTokenizer::nextFoldedCodePoints(cursor, cursor + text.size(), out);
        ASSERT_EQ(cursor, text.constData() + text.size());
        longest = std::max(longest, got);
        if (cp < 128) {
            ASSERT_EQ(got, 1);
            ASSERT_EQ(out[0], QChar::toCaseFolded(uint(cp)));
        }
    }
    EXPECT_EQ(longest, BagOfWordTokenizer::maxFoldedCodePoints);

    // An unpaired surrogate is a code point of its own, even at the end of the text.
    const QChar lone[] = {QChar(0xD800), QChar('a')};
    const QChar *cursor = lone;
    EXPECT_EQ(BagOfWordTokenizer::nextFoldedCodePoints(cursor, lone + 2, out), 1);
    EXPECT_EQ(out[0], 0xD800u);
    EXPECT_EQ(cursor, lone + 1);
    // A decomposition made only of non-spacing marks gives nothing.
    const QChar mark[] = {QChar(0x0344)};
    cursor = mark;
    EXPECT_EQ(BagOfWordTokenizer::nextFoldedCodePoints(cursor, mark + 1, out), 0);
}

TEST(BagOfWordTokenizer, EncodesUtf8InPlaceWithPositions)
{
    // a é € 😀 and a value past the last code point
    char32_t cps[] = {'a', 0xE9, 0x20AC, 0x1F600, 0x110000, 0};
    int positions[] = {-1, 1, 2, 2, 3, 4, 5};
    const int length = BagOfWordTokenizer::encodeUtf8(cps, 5, positions, 7);
    EXPECT_EQ(length, 1 + 2 + 3 + 4 + 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(cps)),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
    const int expected[] = {-1, 1, 3, 3, 6, 10, 13};
    EXPECT_TRUE(std::equal(std::begin(positions), std::end(positions), std::begin(expected)));
}

TEST(BagOfWordTokenizer, TrimsNumbers)
{
    struct Trim
    {
        const char *text;
        const char *kept;
    };
    const Trim trims[] = {{"100%", "%"},
                          {"$100", "$"},
                          {"2014", ""},
                          {"3d", "3d"},
                          {"abc123", "abc123"},
                          {"ab$12", "ab$"},
                          {"abc$12", "abc$12"},
                          {"12$ab", "12$ab"},
                          {"12a$", "12a$"},
                          {"12$a", "$a"},
                          {"%", "%"}};
    for (const Trim &t : trims) {
        SCOPED_TRACE(t.text);
        const std::string text = t.text;
        const char *start = text.data();
        const char *end = start + text.size();
        BagOfWordTokenizer::trimNumberBytes(start, end);
        EXPECT_EQ(std::string(start, end), t.kept);

        const std::u32string cps(text.begin(), text.end());
        const char32_t *from = cps.data();
        const char32_t *to = from + cps.size();
        BagOfWordTokenizer::trimNumberToken(from, to);
        EXPECT_EQ(std::string(cps.begin() + (from - cps.data()), cps.begin() + (to - cps.data())),
                  t.kept);
    }
}

} // namespace
