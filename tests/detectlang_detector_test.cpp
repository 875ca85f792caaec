/*
 * Tests the language detector without the action around it, and the table of encoding names that
 * the action's settings are looked up in. The texts go through the local detect helper, which
 * converts them to UTF-8 and gives no language hint, so an answer rests on the text and on whether
 * it is read as plain text or HTML. Languages are plain numbers, which the tests turn into names
 * or codes before comparing, except where the unknown language is meant.
 */
#include "detectlang/EncodingNames.h"
#include "detectlang/LanguageDetector.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The encoding hint has to agree with toUtf8 below, since the detector is given bare bytes. The
// unknown language stands for no hint.
LanguageDetection detect(const QString &text, bool plainText = true)
{
    LanguageHints hints;
    hints.encoding = kUtf8Encoding;
    hints.language = LanguageDetector::kUnknownLanguage;
    LanguageDetection result;
    LanguageDetector::detect(text.toUtf8(), plainText, hints, 0, result);
    return result;
}

// Each paragraph is long enough for a reliable answer with more than 80 percent in the first slot.
// Several scripts are covered because letters outside ASCII take two or three bytes each in UTF-8.
TEST(LanguageDetectorTest, ParagraphsInSeveralScripts)
{
    const struct
    {
        const char *language;
        const char *text;
    } paragraphs[] = {
        {"FRENCH", "Le marché du samedi matin attire les habitants du quartier, qui viennent "
                   "acheter des légumes frais et bavarder avec les marchands."},
        {"GERMAN", "Am Wochenende fahren wir mit dem Zug in die Berge, weil das Wetter dort "
                   "oben meistens schöner ist als in der Stadt."},
        {"RUSSIAN", "Каждое утро мы пьём чай на кухне и читаем новости, прежде чем идти на "
                    "работу через старый парк."},
        {"GREEK", "Το καλοκαίρι πηγαίνουμε στο νησί της γιαγιάς μας και κολυμπάμε κάθε μέρα "
                  "στην καθαρή θάλασσα."},
        {"JAPANESE", "私たちは毎朝駅まで歩いて、電車に乗って会社に行きます。帰りには本屋に"
                     "寄ることが多いです。"},
        {"ARABIC", "نذهب كل يوم جمعة إلى السوق القديم لشراء الخبز والفواكه الطازجة مع "
                   "أصدقائنا من الحي."},
        {"HINDI", "हम हर शाम पार्क में टहलने जाते हैं और वहाँ बच्चों को खेलते हुए देखते हैं।"},
    };
    for (const auto &p : paragraphs) {
        const LanguageDetection result = detect(QString::fromUtf8(p.text));
        EXPECT_EQ(LanguageDetector::languageName(result.language[0]), p.language) << p.text;
        EXPECT_GT(result.percent[0], 80.0) << p.text;
        EXPECT_EQ(result.isReliable, 1) << p.text;
        EXPECT_GT(result.textBytes, 50) << p.text;
    }
}

// The script holds English words and the paragraph Spanish ones, so the answer tells which part
// was read.
TEST(LanguageDetectorTest, HtmlTagsAndScriptsAreSkippedOnlyForHtml)
{
    const QString page = QStringLiteral(
        "<html><head><title>x</title><script>var the_and_of_english = 1;</script></head>"
        "<body><p>Es un buen d&iacute;a para ir a la playa con mis amigos</p></body></html>");
    const LanguageDetection html = detect(page, false);
    EXPECT_EQ(LanguageDetector::languageName(html.language[0]), "SPANISH");
    const LanguageDetection plain = detect(page, true);
    EXPECT_EQ(LanguageDetector::languageName(plain.language[0]), "ENGLISH");
    // As plain text the tags and the script are counted too, so more bytes remain than for HTML.
    EXPECT_GT(plain.textBytes, html.textBytes);
}

// A null QString becomes an empty byte array; the result must then be filled with the unknown
// language and zeros, not left unset.
TEST(LanguageDetectorTest, EmptyTextIsUnknown)
{
    const LanguageDetection result = detect(QString());
    EXPECT_EQ(result.language[0], LanguageDetector::kUnknownLanguage);
    EXPECT_EQ(result.textBytes, 0);
    EXPECT_EQ(result.isReliable, 0);
}

// Under the sanitizers this also shows that the detector reads nothing beyond the bytes given.
TEST(LanguageDetectorTest, RandomTextGivesBoundedAnswers)
{
    // The fixed seed gives the same texts in each run, so a failing round can be repeated.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // The upper bound is excluded: lengths go from 0, the empty text, to 299 units.
        const int length = random.bounded(0, 300);
        for (int i = 0; i < length; ++i) {
            // One unit in four is printable ASCII, one comes from U+00A0 to U+05FF, one from
            // U+3000 to U+9FFF, and one from nearly the whole 16-bit range, so scripts change
            // within a text.
            switch (random.bounded(4)) {
            case 0:
                text += QChar(char16_t(random.bounded(0x20, 0x7F)));
                break;
            case 1:
                text += QChar(char16_t(random.bounded(0xA0, 0x600)));
                break;
            case 2:
                text += QChar(char16_t(random.bounded(0x3000, 0xA000)));
                break;
            default:
                text += QChar(char16_t(random.bounded(0x80, 0x10000))); // lone surrogates too
            }
        }
        // Even rounds read the text as plain and odd ones as HTML, where a random '<' or '&' may
        // open a tag or an entity that never ends.
        const LanguageDetection result = detect(text, round % 2 == 0);
        EXPECT_GE(result.textBytes, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(result.percent[i], 0);
            EXPECT_LE(result.percent[i], 100);
            // Holds for unused slots as well, because the unknown language has a name too.
            EXPECT_FALSE(LanguageDetector::languageName(result.language[i]).isEmpty());
        }
    }
}

// Names and codes lead to the same number: "fr" and "FRENCH" agree, and a longer tag such as
// "en-Latn-GB" falls back to its language. What is not recognised, the empty string included,
// gives the unknown language, not a negative number.
TEST(LanguageDetectorTest, NamesAndCodes)
{
    EXPECT_EQ(LanguageDetector::languageName(0), "ENGLISH");
    EXPECT_EQ(LanguageDetector::languageName(26), "UNKNOWN_LANGUAGE");
    EXPECT_EQ(LanguageDetector::languageName(513), "X_Latin");
    EXPECT_EQ(LanguageDetector::languageFromName("fr"),
              LanguageDetector::languageFromName("FRENCH"));
    EXPECT_EQ(LanguageDetector::languageName(LanguageDetector::languageFromName("en-Latn-GB")),
              "ENGLISH");
    EXPECT_EQ(LanguageDetector::languageFromName(""), LanguageDetector::kUnknownLanguage);
    EXPECT_EQ(LanguageDetector::languageFromName("no such language"),
              LanguageDetector::kUnknownLanguage);
}

// A wrong case, a trailing blank, a mere beginning of a name and an empty name all give -1.
// Callers that accept any case must upper-case the name first.
TEST(EncodingNamesTest, LookupIsExact)
{
    EXPECT_EQ(findEncoding(u"ISO_8859_1"), 0);
    EXPECT_EQ(findEncoding(u"UTF8"), kUtf8Encoding);
    // An entry of the table like the others, not the answer for a name that is not found, which is
    // -1.
    EXPECT_EQ(findEncoding(u"UNKNOWN_ENCODING"), 23);
    // The last entry, to show that the search reaches the end of the table.
    EXPECT_EQ(findEncoding(u"SOFTBANK_ISO_2022_JP"), kEncodingNameCount - 1);
    for (const char16_t *name : {u"utf8", u"UTF8 ", u"UTF", u"", u"ISO_8859"})
        EXPECT_EQ(findEncoding(name), -1);
}

// Valid numbers run from 0 to kLanguageCount - 1; one step outside at either end gives an empty
// code, with no read past the table.
TEST(LanguageDetectorTest, CodesOfLanguageNumbers)
{
    EXPECT_EQ(LanguageDetector::languageCode(0), "en");
    EXPECT_EQ(LanguageDetector::languageCode(LanguageDetector::kUnknownLanguage), "un");
    EXPECT_EQ(LanguageDetector::languageCode(LanguageDetector::kLanguageCount - 1), "xx-Takr");
    EXPECT_EQ(LanguageDetector::languageCode(LanguageDetector::kLanguageCount), "");
    EXPECT_EQ(LanguageDetector::languageCode(-1), "");
}

} // namespace
