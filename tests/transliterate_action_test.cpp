/*
 * Runs the transliterating action on in-memory tables and checks the columns, raw cell bytes, log
 * and final state that come out. The run tests build an action from an XML element, feed it a
 * source and read the outcome; a text column named in the element gets a new column at the end of
 * the row. Cells are UTF-16 behind a length prefix of one to four bytes, so several tests compare
 * bytes rather than strings. The last tests cover saving the settings, on which cloning depends.
 */
#include "action_table.h"
#include "transliterate/ActionUnidecode.h"

#include <gtest/gtest.h>

#include <thread>

// Under the address sanitizer, an allocation that can't be had answers null, as it does without
// it, instead of ending the program.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    // The sanitizer's runtime finds this function by its C name at startup; without the sanitizer
    // it has no effect. The test with the oversized buffer relies on the null answer.
    return "allocator_may_return_null=1";
}

namespace {

QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

TEST(TransliterateTest, AppendsOneColumnPerTextColumn)
{
    // The element lists b, n, a while the table has a, n, b: the new columns follow the element's
    // order, and n is skipped with a warning because its type is not 0.
    auto action = actionFromElement<ActionUnidecode>(
        "<Transliterate prefix='T_'><c>b</c><c>n</c><c>a</c></Transliterate>");
    TableSource source({"a", "n", "b"}, {0, 'F', 0});
    source.add({u16(u"Crème Brûlée"), "1.5", u16(u"北京")});
    source.add({QString(), "2", ""});
    source.add({u16(u"\u0627\u00AD"), QString(), u16(u"€5")});
    const auto r = runLogged(*action, source);

    EXPECT_EQ(r->log, QStringList("2: Warning: Column 'n' is not a text: No transliteration is "
                                  "necessary."));
    EXPECT_EQ(r->warningFlag, 1);
    EXPECT_EQ(r->state, GlobalParameters::Running);
    EXPECT_EQ(r->sink.columns, QStringList({"a", "n", "b", "T_b", "T_a"}));
    EXPECT_EQ(r->sink.types, QVector<int>({0, 'F', 0, 0, 0}));
    ASSERT_EQ(r->sink.rows.size(), 3);
    // mid(3) skips the input cells. The entry of each Chinese character ends in a space, hence the
    // one at the end.
    EXPECT_EQ(r->sink.rows[0].mid(3), QStringList({"Bei Jing ", "Creme Brulee"}));
    EXPECT_EQ(r->sink.rows[2].mid(3), QStringList({"EUR5", ""}));

    // Missing stays missing and empty stays empty, as the constant cells; a text whose every
    // character is dropped becomes an empty text of its own.
    const QVector<QByteArray> &second = r->sink.bytes[1];
    // Column b of this row was empty and a was missing. The prefix stores the length plus one, so
    // 0x81 is length 0, while 0x80 stands for missing.
    EXPECT_EQ(second[3], QByteArray("\x81"));
    EXPECT_EQ(second[4], QByteArray("\x80"));
    EXPECT_EQ(r->sink.bytes[2][4], QByteArray("\x81"));
}

TEST(TransliterateTest, PrefixLengthBoundaries)
{
    // Output units, and the prefix that the cell must start with.
    const struct
    {
        // A prefix holds units + 1 in groups of seven bits, lowest first, and the high bit marks
        // the last byte. 127 units give 128 = 0 + 1 * 128, written 00 81. In these cases a last
        // group of 127 spills into one more byte: 126 units give 7F 80 rather than FF.
        int units;
        QByteArray prefix;
    } cases[] = {
        {125, QByteArray("\xFE", 1)},
        {126, QByteArray("\x7F\x80", 2)},
        {127, QByteArray("\x00\x81", 2)},
        {16254, QByteArray("\x7F\xFE", 2)},
        {16255, QByteArray("\x00\x7F\x80", 3)},
        {127 * 128 * 128 - 2, QByteArray("\x7F\x7F\xFE", 3)},
        {127 * 128 * 128 - 1, QByteArray("\x00\x00\x7F\x80", 4)},
    };
    for (const auto &c : cases) {
        // Half the text comes from two-character entries, so input and output lengths differ.
        auto action = actionFromElement<ActionUnidecode>("<Transliterate><c>t</c></Transliterate>");
        TableSource source({"t"});
        // For 125 units this is 62 times U+00C6, which becomes AE, and one x: 63 characters in,
        // 125 out.
        source.add({QString(c.units / 2, QChar(0x00C6)) + QString(c.units % 2, 'x')});
        const auto r = runLogged(*action, source);
        ASSERT_EQ(r->sink.rows.size(), 1);
        const QByteArray &cell = r->sink.bytes[0][1];
        EXPECT_EQ(cell.left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.units;
        // Each UTF-16 unit takes two bytes, low byte first, so the cell ends in its last letter
        // and a zero.
        EXPECT_EQ(cell.size(), c.prefix.size() + 2 * c.units) << c.units;
        EXPECT_TRUE(cell.endsWith(QByteArray(c.units % 2 ? "x" : "E", 1) + QByteArray(1, 0)))
            << c.units;
    }
}

TEST(TransliterateTest, AnyPrefixFormIsRead)
{
    auto action = actionFromElement<ActionUnidecode>("<Transliterate><c>t</c></Transliterate>");
    TableSource source({"t"});
    // The literal is split after the \x00 because the a would otherwise be read as another hex
    // digit, and the length is given since the text holds zero bytes.
    const QByteArray text("\xE9\x00"
                          "a\x00",
                          4); // "éa"
    // All five say 3, that is 2 units, some with zero groups as padding. The last one has no end
    // mark: the fourth byte ends a prefix in any case.
    for (const QByteArray &prefix :
         {QByteArray("\x83", 1), QByteArray("\x03\x80", 2), QByteArray("\x03\x00\x80", 3),
          QByteArray("\x03\x00\x00\x80", 4), QByteArray("\x03\x00\x00\x00", 4)}) {
        OneRow &row = source.add({QString()});
        source.setRaw(row, 0, prefix + text);
    }
    const auto r = runLogged(*action, source);
    ASSERT_EQ(r->sink.rows.size(), 5);
    for (const QStringList &row : r->sink.rows)
        EXPECT_EQ(row[1], "ea");
}

TEST(TransliterateTest, StrictFailsAtTheRowOfAnUnknownCharacter)
{
    auto action =
        actionFromElement<ActionUnidecode>("<Transliterate err='1'><c>t</c></Transliterate>");
    TableSource source({"t"});
    source.add({u16(u"é")});
    source.add({u16(u"ß")});
    source.add({u16(u"a\U0001F600")});
    source.add({u16(u"b")});
    const auto r = runLogged(*action, source);
    EXPECT_EQ(r->log, QStringList("1: ERROR: Could not unidecode character at line 2"));
    EXPECT_EQ(r->sink.rows.size(), 2);
    EXPECT_EQ(r->state, GlobalParameters::Failed);
    EXPECT_EQ(r->errorFlag, 1);
}

TEST(TransliterateTest, ReplacementAndItsDefault)
{
    const QString unknown = u16(u"a\U0001F600b\u0800");
    // An empty replacement falls back to the question mark, err='3' keeps the character, and
    // without err it is dropped.
    for (const auto &[element, expected] : {
             std::pair<QString, QString>{"<Transliterate err='2'>", "a?b?"},
             {"<Transliterate err='2' replacement=''>", "a?b?"},
             {"<Transliterate err='2' replacement='[?!?]'>", "a[?!?]b[?!?]"},
             {"<Transliterate err='2' replacement='&lt;unknown character here&gt;'>",
              "a<unknown character here>b<unknown character here>"},
             {"<Transliterate err='3'>", unknown},
             {"<Transliterate>", "ab"},
         }) {
        auto action = actionFromElement<ActionUnidecode>(element + "<c>t</c></Transliterate>");
        TableSource source({"t"});
        source.add({unknown});
        const auto r = runLogged(*action, source);
        ASSERT_EQ(r->sink.rows.size(), 1) << element.toStdString();
        EXPECT_EQ(r->sink.rows[0][1], expected) << element.toStdString();
    }
}

TEST(TransliterateTest, ColumnErrors)
{
    {
        // The columns are looked up in the order of the element, so the warning for n comes before
        // gone fails the run. No row is passed on, although t is a valid column.
        auto action = actionFromElement<ActionUnidecode>(
            "<Transliterate><c>n</c><c>gone</c><c>t</c></Transliterate>");
        TableSource source({"t", "n"}, {0, 'K'});
        source.add({"x", "1"});
        const auto r = runLogged(*action, source);
        EXPECT_EQ(r->log,
                  QStringList({"2: Warning: Column 'n' is not a text: No transliteration is "
                               "necessary.",
                               "1: ERROR: column 'gone' not found."}));
        EXPECT_TRUE(r->sink.rows.isEmpty());
        EXPECT_EQ(r->state, GlobalParameters::Failed);
    }
    // Only numeric columns: the input comes out unchanged.
    auto action = actionFromElement<ActionUnidecode>("<Transliterate><c>n</c></Transliterate>");
    TableSource source({"t", "n"}, {0, 'K'});
    source.add({u16(u"é"), "1"});
    const auto r = runLogged(*action, source);
    EXPECT_EQ(r->sink.columns, QStringList({"t", "n"}));
    ASSERT_EQ(r->sink.rows.size(), 1);
    EXPECT_EQ(r->sink.rows[0], QStringList({u16(u"é"), "1"}));
}

// A run fails with a message of its own where the text cell's bounds are passed: a result too long
// for a four-byte prefix, or a buffer larger than memory. Big fixtures: about 0.5 GiB.
TEST(TransliterateTest, ResultsBeyondTheCellsBoundsFailTheRun)
{
    const QString longReplacement(1 << 20, 'r');
    {
        // 256 unknown characters of 2^20 units each: one unit more than a prefix can carry.
        auto action = actionFromElement<ActionUnidecode>(
            QStringLiteral("<Transliterate err='2' replacement='%1'><c>t</c></Transliterate>")
                .arg(longReplacement));
        TableSource source({"t"});
        source.add({"ok"});
        // 256 * 2^20 = 2^28 units. The row before it fits, so one row comes out, and the message,
        // counting from 0, names row 1.
        source.add({QString(256, QChar(0x0800))});
        const auto r = runLogged(*action, source);
        EXPECT_EQ(r->log, QStringList("1: ERROR: The transliteration of row 1 is too long for a "
                                      "text cell."));
        EXPECT_EQ(r->sink.rows.size(), 1);
        EXPECT_EQ(r->state, GlobalParameters::Failed);
    }
    // A cell of 2^28 - 2 units whose buffer, at 2^20 units a unit, can't be had. Its size wraps
    // in 32 bits; the units themselves are never read.
    auto action = actionFromElement<ActionUnidecode>(
        QStringLiteral("<Transliterate err='2' replacement='%1'><c>t</c></Transliterate>")
            .arg(longReplacement));
    TableSource source({"t"});
    OneRow &row = source.add({QString()});
    // Four groups of seven ones give 2^28 - 1, less one for the length. At 2^20 units each, the
    // result would take about 2^49 bytes.
    source.setRaw(row, 0, QByteArray("\x7F\x7F\x7F\xFF", 4));
    const auto r = runLogged(*action, source);
    EXPECT_EQ(r->log, QStringList("1: ERROR: Not enough memory to transliterate row 0."));
    EXPECT_TRUE(r->sink.rows.isEmpty());
    EXPECT_EQ(r->state, GlobalParameters::Failed);
}

// Each run's first row sets the output up for that run's input, however the first run ended.
TEST(TransliterateTest, ASecondRunSetsItsColumnsUpAgain)
{
    auto action = actionFromElement<ActionUnidecode>("<Transliterate><c>t</c></Transliterate>");
    TableSource first({"t"});
    first.add({u16(u"Crème")});
    first.add({u16(u"Brûlée")});
    // Here t is at index 1 instead of 0, so a position kept from the first run would transliterate
    // id.
    TableSource second({"id", "t"});
    second.add({"7", u16(u"Besançon")});

    const auto r1 = runLogged(*action, first);
    const auto r2 = runLogged(*action, second);
    EXPECT_EQ(r1->sink.columns, QStringList({"t", "Transliterated_t"}));
    EXPECT_EQ(r1->sink.rows,
              QVector<QStringList>({{u16(u"Crème"), "Creme"}, {u16(u"Brûlée"), "Brulee"}}));
    EXPECT_EQ(r2->sink.columns, QStringList({"id", "t", "Transliterated_t"}));
    EXPECT_EQ(r2->sink.rows, QVector<QStringList>({{"7", u16(u"Besançon"), "Besancon"}}));
    EXPECT_EQ(r2->state, GlobalParameters::Running);
}

TEST(TransliterateTest, TwoActionsRunInParallel)
{
    const QString texts[] = {u16(u"Ελληνικά κείμενα"), u16(u"Москва и Санкт-Петербург"),
                             u16(u"東京と大阪"), u16(u"Ærøskøbing Straße")};
    const QString expected[] = {"Ellenika keimena", "Moskva i Sankt-Peterburg",
                                "Dong Jing toDa Ban ", "AEroskobing Strasse"};
    std::unique_ptr<RunOutcome> runs[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            // Each thread has an action, a source and an outcome of its own; what the two share is
            // the transliteration table.
            auto action =
                actionFromElement<ActionUnidecode>("<Transliterate><c>t</c></Transliterate>");
            TableSource source({"t"});
            // Starting at t puts the two threads on different texts in the same round.
            for (int i = 0; i < 200; ++i)
                source.add({texts[(i + t) % 4]});
            runs[t] = std::make_unique<RunOutcome>();
            runAction(*action, source, runs[t]->sink, runs[t]->context);
        });
    // The outcomes are read only after both threads have ended.
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(runs[t]->sink.rows.size(), 200);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(runs[t]->sink.rows[i][1], expected[(i + t) % 4]) << t << " " << i;
    }
}

TEST(TransliterateTest, SavedElement)
{
    XmlOutStream plain;
    // Settings at their defaults are not written, so a fresh action saves as its version alone.
    ActionUnidecode(XMLNode::emptyNode(), nullptr).saveXML(plain, "Transliterate");
    EXPECT_EQ(plain.toQString(), "<Transliterate version='2.38'/>\n");

    ActionUnidecode action(XMLNode::emptyNode(), nullptr);
    action.err = 2;
    action.replacement = "<'?'>";
    // An empty prefix differs from the default Transliterated_ and has to be saved explicitly, or
    // reloading would bring the default back.
    action.prefix = "";
    action.columns = QStringList({"a", "b c"});
    XmlOutStream out;
    action.saveXML(out, "Transliterate");
    const QString saved = out.toQString();
    EXPECT_TRUE(saved.startsWith("<Transliterate version='2.38' err='2' replacement='"));
    EXPECT_TRUE(saved.contains("' prefix=''>\n "));
    EXPECT_TRUE(saved.endsWith("\n</Transliterate>\n"));

    ActionUnidecode back(XMLNode::parseString(saved), nullptr);
    EXPECT_EQ(back.err, 2);
    EXPECT_EQ(back.replacement, action.replacement);
    EXPECT_EQ(back.prefix, "");
    EXPECT_EQ(back.columns, action.columns);
}

// A column name is legal CSV whatever it holds, and a text setting can be typed, but not
// every character can be saved: the writer names such a setting, and a clone, which saves
// and reloads, is refused rather than built with its settings reset.
TEST(TransliterateTest, SettingsThatXmlCannotHoldAreNamedAndNotCloned)
{
    const struct
    {
        QString replacement, prefix;
        QStringList columns;
        // The settings that the writer must report, in this order; an empty list means that the
        // clone must succeed. Two bad column names still give a single entry.
        QStringList unwritable;
    } cases[] = {
        {"?", "T_", {"a", u16(u"\U0001F600")}, {}},
        {"?", "T_", {"a\x02", "b\x01"}, {"columns"}},
        {"?", QStringLiteral("T_") + QChar(0xFFFF), {"a"}, {"prefix"}},
        {QString(QChar(0xD800)), "T\x1f", {}, {"replacement", "prefix"}},
    };
    for (const auto &c : cases) {
        ActionUnidecode action(XMLNode::emptyNode(), nullptr);
        action.replacement = c.replacement;
        action.prefix = c.prefix;
        action.columns = c.columns;
        XmlOutStream out;
        action.saveXML(out, "Transliterate");
        EXPECT_EQ(out.unwritableSettings(), c.unwritable) << out.toQString().toStdString();
        std::unique_ptr<ActionItem> copy(action.clone(nullptr));
        if (!c.unwritable.isEmpty()) {
            EXPECT_EQ(copy, nullptr) << out.toQString().toStdString();
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<ActionUnidecode &>(*copy).prefix, c.prefix);
        EXPECT_EQ(static_cast<ActionUnidecode &>(*copy).columns, c.columns);
    }
}

} // namespace
