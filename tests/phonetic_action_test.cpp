/*
 * Runs the PhoneticEncoding action on small in-memory tables and compares the columns, types,
 * rows, log and state it leaves behind. Most tests build the action from an XML element, fill a
 * TableSource and hand both to runLogged, whose result holds the sink and the messages. The saving
 * test works on action objects directly: it writes them as XML, and reads one back to compare the
 * settings. The last test asks for the descriptors and runs no rows.
 */
#include "action_table.h"
#include "phonetic/ActionPhoneticEncoding.h"

#include <pelquora/XmlTools.h>

#include <gtest/gtest.h>

namespace {

TEST(PhoneticEncodingTest, PrimaryKeysThenAlternateKeysInTheOrderOfTheColumns)
{
    // The element lists b before a while the table has a first, which shows that the new columns
    // follow the element's order.
    auto action = actionFromElement<ActionPhoneticEncoding>(
        "<PhoneticEncoding outputAlt='1'><c>b</c><c>a</c></PhoneticEncoding>");
    // The second list gives the type of each column: 0 for the two texts and 'F' for n, which is
    // passed through.
    TableSource source({"a", "n", "b"}, {0, 'F', 0});
    source.add({"often", "1", "Cake"});
    source.add({QString(), "2", ""});
    source.add({"OFTEN", QString(), "ch"});
    const auto r = runLogged(*action, source);

    EXPECT_TRUE(r->log.isEmpty());
    EXPECT_EQ(r->state, GlobalParameters::Running);
    EXPECT_EQ(r->sink.columns, QStringList({"a", "n", "b", "b_metaphone3", "a_metaphone3",
                                            "b_metaphone3_alt", "a_metaphone3_alt"}));
    // The input types are kept, and each added key column has type 'U'.
    EXPECT_EQ(r->sink.types, QVector<int>({0, 'F', 0, 'U', 'U', 'U', 'U'}));
    ASSERT_EQ(r->sink.rows.size(), 3);
    // Lower case is encoded as upper case; an alternate key equal to the primary is empty.
    EXPECT_EQ(r->sink.rows[0], QStringList({"often", "1", "Cake", "KK", "AFN", "", "AFTN"}));
    // A missing or empty text gives empty keys, as empty texts.
    EXPECT_EQ(r->sink.rows[1].mid(3), QStringList({"", "", "", ""}));
    // The rows compare alike for a missing and an empty text, so the bytes are checked too. Index
    // 3 is the primary key of the empty b, index 6 the alternate key of the missing a; both hold
    // the same one-byte value.
    EXPECT_EQ(r->sink.bytes[1][3], QByteArray("\x81"));
    EXPECT_EQ(r->sink.bytes[1][6], QByteArray("\x81"));
    EXPECT_EQ(r->sink.rows[2], QStringList({"OFTEN", "", "ch", "X", "AFN", "", "AFTN"}));
}

TEST(PhoneticEncodingTest, SettingsReachTheEncoder)
{
    const struct
    {
        // An opening tag without its end: the loop appends the column w and the closing tag.
        const char *element;
        // What follows w in the output row. One key is expected, as none of the cases sets
        // outputAlt.
        QStringList keys;
    } cases[] = {
        {"<PhoneticEncoding>", {"FLST"}},
        {"<PhoneticEncoding encodeVowels='1'>", {"FLASAT"}},
        {"<PhoneticEncoding encodeExact='1'>", {"FLSD"}},
        {"<PhoneticEncoding maxLength='2'>", {"FL"}},
        {"<PhoneticEncoding maxLength='0'>", {"F"}},
        {"<PhoneticEncoding maxLength='-4'>", {"F"}},
    };
    // All cases encode the same word, so a different key comes from the setting alone. A maxLength
    // of 2 cuts FLST to FL, while 0 and -4 both give F: a limit below one acts as one.
    for (const auto &c : cases) {
        auto action = actionFromElement<ActionPhoneticEncoding>(QString::fromLatin1(c.element) +
                                                                "<c>w</c></PhoneticEncoding>");
        TableSource source({"w"});
        source.add({"flaccid"});
        const auto r = runLogged(*action, source);
        ASSERT_EQ(r->sink.rows.size(), 1) << c.element;
        EXPECT_EQ(r->sink.rows[0].mid(1), c.keys) << c.element;
    }
}

TEST(PhoneticEncodingTest, NoColumnsPassesRowsThrough)
{
    // Without a c entry there is nothing to encode, so no column is added.
    auto action = actionFromElement<ActionPhoneticEncoding>("<PhoneticEncoding/>");
    TableSource source({"a", "k"}, {0, 'K'});
    source.add({"text", "3"});
    source.add({QString(), "4"});
    const auto r = runLogged(*action, source);
    EXPECT_EQ(r->sink.columns, QStringList({"a", "k"}));
    ASSERT_EQ(r->sink.rows.size(), 2);
    EXPECT_EQ(r->sink.rows[0], QStringList({"text", "3"}));
    // The missing text goes through with no bytes, unlike the one-byte value that a key column
    // gets for it.
    EXPECT_EQ(r->sink.bytes[1][0], QByteArray());
}

TEST(PhoneticEncodingTest, NoRowsNoOutputNoMessage)
{
    // The column gone is not in the table, yet this is no error here: columns are looked up when
    // the first row arrives, and none does.
    auto action = actionFromElement<ActionPhoneticEncoding>(
        "<PhoneticEncoding><c>gone</c></PhoneticEncoding>");
    TableSource source({"a"});
    const auto r = runLogged(*action, source);
    EXPECT_TRUE(r->log.isEmpty());
    EXPECT_TRUE(r->sink.rows.isEmpty());
    EXPECT_EQ(r->errorFlag, 0);
}

TEST(PhoneticEncodingTest, ColumnErrorsFailAtTheFirstRow)
{
    const struct
    {
        const char *columns;
        // The whole log of the run. In the first case both gone and lost are absent, and lost is
        // reported because it stands last; in the third, a is accepted before k is refused for its
        // type.
        const char *message;
    } cases[] = {
        // Looked up from the last entry: the wrong one nearest the end is reported.
        {"<c>gone</c><c>a</c><c>lost</c>", "1: ERROR: column 'lost' not found.\n"},
        {"<c>gone</c><c>f</c>",
         "1: Unsupported meta-type for column named 'f' (please convert to string type first)."},
        {"<c>k</c><c>a</c>",
         "1: Unsupported meta-type for column named 'k' (please convert to string type first)."},
    };
    for (const auto &c : cases) {
        auto action = actionFromElement<ActionPhoneticEncoding>(
            QStringLiteral("<PhoneticEncoding>%1</PhoneticEncoding>").arg(c.columns));
        // Types 'F' and 'K' are the ones refused as text to encode; a has type 0 and passes.
        TableSource source({"a", "f", "k"}, {0, 'F', 'K'});
        source.add({"x", "1.5", "2"});
        source.add({"y", "2.5", "3"});
        const auto r = runLogged(*action, source);
        // Two rows are offered but one message is expected, so the run ends at the first row,
        // before a row reaches the sink.
        EXPECT_EQ(r->log, QStringList(c.message)) << c.columns;
        EXPECT_TRUE(r->sink.rows.isEmpty()) << c.columns;
        EXPECT_EQ(r->state, GlobalParameters::Failed) << c.columns;
        EXPECT_EQ(r->errorFlag, 1) << c.columns;
    }
}

TEST(PhoneticEncodingTest, RunsAgainAfterClose)
{
    auto action = actionFromElement<ActionPhoneticEncoding>(
        "<PhoneticEncoding encodeVowels='1'><c>a</c></PhoneticEncoding>");
    // The same action object serves both runs, each with a new source. Columns or settings left
    // over from the first run would show as an extra a_metaphone3 or another key in the second.
    for (int run = 0; run < 2; ++run) {
        TableSource source({"a"});
        source.add({"cake"});
        const auto r = runLogged(*action, source);
        EXPECT_EQ(r->sink.columns, QStringList({"a", "a_metaphone3"})) << run;
        ASSERT_EQ(r->sink.rows.size(), 1);
        EXPECT_EQ(r->sink.rows[0][1], "KAK") << run;
    }
}

TEST(PhoneticEncodingTest, SavedElement)
{
    // With default settings none of the action's own attributes is written. The expected text is
    // put together with the same helpers, saveAI for the opening and toXML for the empty column
    // list.
    ActionPhoneticEncoding defaults(XMLNode::emptyNode(), nullptr);
    XmlOutStream plain;
    defaults.saveXML(plain, "PhoneticEncoding");
    XmlOutStream expected;
    defaults.saveAI(expected, "PhoneticEncoding", 2.08);
    expected << ">";
    toXML(QStringList(), expected);
    expected << "</PhoneticEncoding>\n";
    EXPECT_EQ(plain.toQString(), expected.toQString());

    ActionPhoneticEncoding action(XMLNode::emptyNode(), nullptr);
    action.encodeVowels = true;
    action.encodeExact = true;
    action.outputAlt = true;
    action.maxLength = 12;
    // The second name holds an apostrophe and an ampersand, which XML treats specially, so it must
    // be escaped on saving and restored on reading.
    action.columns = QStringList({"name", "o'brien & co"});
    XmlOutStream out;
    action.saveXML(out, "PhoneticEncoding");
    const QString saved = out.toQString();
    // The comparison fixes the order of the attributes as well as their values.
    EXPECT_TRUE(saved.startsWith("<PhoneticEncoding version='2.08' encodeVowels='1' "
                                 "encodeExact='1' outputAlt='1' maxLength='12'>"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("</PhoneticEncoding>\n"));

    // Every setting changed above differs from its default, so a value lost in the saved text
    // would show here.
    ActionPhoneticEncoding back(XMLNode::parseString(saved), nullptr);
    EXPECT_TRUE(back.encodeVowels);
    EXPECT_TRUE(back.encodeExact);
    EXPECT_TRUE(back.outputAlt);
    EXPECT_EQ(back.maxLength, 12);
    EXPECT_EQ(back.columns, action.columns);
}

TEST(PhoneticEncodingTest, Descriptors)
{
    ActionPhoneticEncoding action(XMLNode::emptyNode(), nullptr);
    EXPECT_STREQ(action.getTypeName(), "PhoneticEncoding");
    EXPECT_EQ(action.getDescription(), "Phonetic-encode a text using MetaPhone3");
    EXPECT_EQ(action.getCategories(), QStringList("350_Text Mining"));
    EXPECT_EQ(action.getKeywords(), QStringList({"phonetic", "encode", "text", "metaphone",
                                                 "english", "french", "spanish"}));
    // Starts as false so that a true afterwards must come from the call; the return value is a
    // separate answer.
    bool parallel = false;
    EXPECT_EQ(action.canRunInParallel(QString(), &parallel), 0);
    EXPECT_TRUE(parallel);
}

} // namespace
