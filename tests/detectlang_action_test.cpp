/*
 * Runs the language detection action over small tables in memory and checks the columns, rows, log
 * and run state that it leaves. Most tests build the action from an XML element, give it a
 * TableSource and pass both to runLogged, whose result holds the sink, the log, the state and the
 * error flag. Cells are read by position: the input columns come first and the added ones follow,
 * so the first language stands at the index equal to the number of input columns. The exceptions
 * are the test that must fail the run by hand before a step, and the one that only saves and
 * reloads settings.
 */
#include "action_table.h"
#include "detectlang/ActionDetectLang.h"

#include <gtest/gtest.h>

namespace {

// The accented letters make its UTF-8 form longer than its count of UTF-16 units, so a text_bytes
// taken from the wrong one of the two would show.
const QString kFrench = QStringLiteral(
    "Le marché du samedi matin attire les habitants du quartier, qui viennent acheter des "
    "légumes frais et bavarder avec les marchands.");

// Without hint columns.
const char kNoHints[] = "<DetectLang httpLanguage='' tldhint='' langTag=''";

// Runs once without a prefix and once with "L_", which goes in front of the added names only: "id"
// stays "id", while "percent1" becomes "L_percent1".
TEST(DetectLangTest, AppendsElevenTypedColumns)
{
    for (const QString &prefix : {QString(), QStringLiteral("L_")}) {
        auto action = actionFromElement<ActionDetectLang>(
            kNoHints + QStringLiteral(" prefix='%1'/>").arg(prefix));
        TableSource source({"text", "id"});
        source.add({kFrench, "7"});
        source.add({"", "8"});
        const auto r = runLogged(*action, source);
        // Stops here on a logged error, with its text, since the row checks below index into the
        // sink.
        ASSERT_TRUE(r->log.isEmpty()) << r->log.join('\n').toStdString();
        QStringList expected = {"text", "id"};
        for (const char *name : {"Language1", "Language2", "Language3", "percent1", "percent2",
                                 "percent3", "normalized_score1", "normalized_score2",
                                 "normalized_score3", "text_bytes", "is_reliable"})
            expected << prefix + QLatin1String(name);
        EXPECT_EQ(r->sink.columns, expected);
        // Two input columns and three language names have type 0, the six percentages and scores
        // are 'F', and the byte count and the reliability are 'K': 2 + 3 + 6 + 2 = 13.
        const QVector<int> types = {0, 0, 0, 0, 0, 'F', 'F', 'F', 'F', 'F', 'F', 'K', 'K'};
        EXPECT_EQ(r->sink.types, types);

        ASSERT_EQ(r->sink.rows.size(), 2);
        const QStringList &french = r->sink.rows[0];
        // A text in one language fills the first slot only; the other two still get a name,
        // UNKNOWN_LANGUAGE, not an empty cell.
        EXPECT_EQ(french.mid(0, 5),
                  QStringList({kFrench, "7", "FRENCH", "UNKNOWN_LANGUAGE", "UNKNOWN_LANGUAGE"}));
        // After two input cells and three names, index 5 is percent1, 6 is percent2, 8 is
        // normalized_score1, 11 is text_bytes and 12 is is_reliable.
        EXPECT_GT(french[5].toDouble(), 90);
        EXPECT_EQ(french[6], "0");
        EXPECT_GT(french[8].toDouble(), 0);
        EXPECT_EQ(french[11].toInt(), kFrench.toUtf8().size());
        EXPECT_EQ(french[12], "1");
        // Each row's numbers are its own, not the row before's.
        EXPECT_EQ(r->sink.rows[1].mid(2),
                  QStringList({"UNKNOWN_LANGUAGE", "UNKNOWN_LANGUAGE", "UNKNOWN_LANGUAGE", "0", "0",
                               "0", "0", "0", "0", "0", "0"}));
        EXPECT_EQ(r->state, GlobalParameters::Running);
    }
}

// The same page gives two answers: read as plain text, which is the default, its tags and script
// count as English words; with isHTML='1' only the Spanish paragraph is left to judge.
TEST(DetectLangTest, PlainTextOrHtml)
{
    const QString page = QStringLiteral(
        "<html><head><script>var the_and_of_english = 1;</script></head><body><p>Es un buen "
        "d&iacute;a para ir a la playa con mis amigos</p></body></html>");
    for (const auto &[attribute, language] :
         {std::pair<QString, QString>{"", "ENGLISH"}, {" isHTML='1'", "SPANISH"}}) {
        auto action = actionFromElement<ActionDetectLang>(kNoHints + attribute + "/>");
        TableSource source({"text"});
        source.add({page});
        const auto r = runLogged(*action, source);
        ASSERT_EQ(r->sink.rows.size(), 1);
        // With one input column, index 1 is Language1.
        EXPECT_EQ(r->sink.rows[0][1], language);
    }
}

// Each group of rows repeats a text too short to be clear, first without a hint and then with one
// hint set, so that a changed answer can come only from that hint. The tag column takes a code as
// well as a name: "da" and "DANISH" both turn the answer to DANISH. The last pair shows that
// bestEffort gives a guess where the answer would otherwise be UNKNOWN_LANGUAGE.
TEST(DetectLangTest, HintsAndBestEffortChangeAnswers)
{
    const struct
    {
        const char *text, *contentLanguage, *tld, *langTag, *bestEffort, *language;
    } rows[] = {
        {"Jeg har en hund og en kat.", "", "", "", "0", "DANISH"},
        {"Jeg har en hund og en kat.", "no", "", "", "0", "NORWEGIAN"},
        {"Hvor er banegården?", "", "", "", "0", "NORWEGIAN"},
        {"Hvor er banegården?", "", "dk", "", "0", "DANISH"},
        {"Hvor er banegården?", "", "", "da", "0", "DANISH"},
        {"Hvor er banegården?", "", "", "DANISH", "0", "DANISH"},
        {"Ovo je dobar dan", "", "", "", "0", "BOSNIAN"},
        {"Ovo je dobar dan", "", "hr", "", "0", "CROATIAN"},
        {"bom dia", "", "", "", "0", "UNKNOWN_LANGUAGE"},
        {"bom dia", "", "", "", "1", "PORTUGUESE"},
    };
    for (const auto &row : rows) {
        // The three hint settings hold the names of columns, not the hints themselves, so each row
        // of the table can bring its own; an empty cell gives no hint.
        auto action = actionFromElement<ActionDetectLang>(
            QStringLiteral("<DetectLang bestEffort='%1' httpLanguage='cl' "
                           "tldhint='tld' langTag='tag'/>")
                .arg(row.bestEffort));
        TableSource source({"text", "cl", "tld", "tag"});
        source.add({row.text, row.contentLanguage, row.tld, row.langTag});
        const auto r = runLogged(*action, source);
        ASSERT_EQ(r->sink.rows.size(), 1);
        EXPECT_EQ(r->sink.rows[0][4], row.language)
            << row.text << " " << row.contentLanguage << row.tld << row.langTag;
    }
}

// A fixed encoding name must match exactly, so 'utf8' fails the run before any row is written. A
// name from a column is upper-cased first: "utf8" and "Msft_Cp1252" pass, and the error shows
// 'LATIN-1' for the cell "latin-1".
TEST(DetectLangTest, EncodingsFixedAndByColumn)
{
    {
        auto action =
            actionFromElement<ActionDetectLang>(kNoHints + QStringLiteral(" encoding='utf8'/>"));
        TableSource source({"text"});
        source.add({kFrench});
        const auto r = runLogged(*action, source);
        EXPECT_EQ(r->log, QStringList("1: Invalid Encoding: 'utf8'."));
        EXPECT_TRUE(r->sink.rows.isEmpty());
        EXPECT_EQ(r->state, GlobalParameters::Failed);
        EXPECT_EQ(r->errorFlag, 1);
    }
    {
        // The cells are the same text whatever encoding is declared, and another valid name does
        // not keep the French from being found.
        auto action = actionFromElement<ActionDetectLang>(
            kNoHints + QStringLiteral(" encoding='ISO_8859_15'/>"));
        TableSource source({"text"});
        source.add({kFrench});
        const auto r = runLogged(*action, source);
        EXPECT_TRUE(r->log.isEmpty());
        ASSERT_EQ(r->sink.rows.size(), 1);
        EXPECT_EQ(r->sink.rows[0][1], "FRENCH");
    }
    auto action = actionFromElement<ActionDetectLang>(
        kNoHints + QStringLiteral(" fixedEncoding='0' encodingCol='enc'/>"));
    TableSource source({"text", "enc"});
    source.add({kFrench, "utf8"});
    source.add({kFrench, "Msft_Cp1252"});
    // Rows are counted from 0 in the message, so this third one is row 2. The two before it have
    // already reached the sink, and the valid one after it is not processed.
    source.add({kFrench, "latin-1"});
    source.add({kFrench, "UTF8"});
    const auto r = runLogged(*action, source);
    EXPECT_EQ(r->log, QStringList("1: Invalid Encoding: 'LATIN-1' on row 2."));
    EXPECT_EQ(r->sink.rows.size(), 2);
    EXPECT_EQ(r->state, GlobalParameters::Failed);

    // The next run starts clean and sets the output up again.
    TableSource again({"text", "enc"});
    again.add({kFrench, "UTF8"});
    // The same action object runs again after its failure, so neither the error nor the column
    // positions of the first run may linger.
    const auto second = runLogged(*action, again);
    EXPECT_TRUE(second->log.isEmpty());
    ASSERT_EQ(second->sink.rows.size(), 1);
    // Two input columns and the eleven added ones.
    EXPECT_EQ(second->sink.columns.size(), 13);
}

// One table with only a "text" column is run against settings that each name a column it lacks.
// The log must equal a single line, so the first missing column ends the search: the text column
// is reported before the hints, and content-language before the other two.
TEST(DetectLangTest, MissingColumnsFailTheFirstRow)
{
    const struct
    {
        QString element;
        QString message;
    } cases[] = {
        {"<DetectLang col='body'/>", "Cannot find column 'body' on pin 0."},
        // The hint settings name columns by default.
        {"<DetectLang/>", "Cannot find column 'content-language' on pin 0."},
        {"<DetectLang httpLanguage='' langTag=''/>", "Cannot find column 'tld-hint' on pin 0."},
        {"<DetectLang httpLanguage='' tldhint=''/>", "Cannot find column 'langTag' on pin 0."},
        {kNoHints + QStringLiteral(" fixedEncoding='0'/>"),
         "Cannot find column 'encoding' on pin 0."},
    };
    for (const auto &c : cases) {
        auto action = actionFromElement<ActionDetectLang>(c.element);
        TableSource source({"text"});
        source.add({kFrench});
        const auto r = runLogged(*action, source);
        EXPECT_EQ(r->log, QStringList("1: " + c.message)) << c.element.toStdString();
        EXPECT_TRUE(r->sink.rows.isEmpty());
        EXPECT_EQ(r->state, GlobalParameters::Failed);
        EXPECT_EQ(r->errorFlag, 1);
    }
}

// Drives the action by hand, without runLogged, because the run state has to change between the
// setup and the first step.
TEST(DetectLangTest, MissingTextColumnIsSilentOnceTheRunHasFailed)
{
    ActionDetectLang action(XMLNode::emptyNode(), nullptr);
    TableSource source({"body"});
    source.add({kFrench});
    TableSink sink;
    GlobalParameters context;
    LogCapture log;
    action.setGlobalParameters(&context);
    action.connectInPin(0, &source);
    action.connectOutPin(&sink);
    action.init();
    action.setRunFunction();
    // Set after the setup and before the step, as if another action had failed the run meanwhile.
    // The step then still returns true and raises its own error flag, but adds no second message
    // to the log.
    context.runState = GlobalParameters::Failed;
    EXPECT_TRUE(action.step());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(action.errorFlag, 1);
}

// The table has neither the text column nor the hint columns, yet this is no error: columns are
// looked up when the first row comes, and none does.
TEST(DetectLangTest, EmptyInputEndsAtOnce)
{
    auto action = actionFromElement<ActionDetectLang>("<DetectLang/>");
    TableSource source({"other"});
    const auto r = runLogged(*action, source);
    EXPECT_TRUE(r->log.isEmpty());
    EXPECT_TRUE(r->sink.rows.isEmpty());
    EXPECT_EQ(r->state, GlobalParameters::Running);
}

// Settings left at their defaults are not written, so a new action saves nothing but its version.
// Changed ones are all written and must come back the same when the element is parsed.
TEST(DetectLangTest, SavedElement)
{
    XmlOutStream plain;
    ActionDetectLang(XMLNode::emptyNode(), nullptr).saveXML(plain, "DetectLang");
    EXPECT_EQ(plain.toQString(), "<DetectLang version='2.08'/>");

    ActionDetectLang action(XMLNode::emptyNode(), nullptr);
    action.col = "body";
    action.extendedSet = true;
    action.bestEffort = true;
    action.fixedEncoding = false;
    action.encoding = "GBK";
    action.encodingCol = "enc";
    // Saved the other way round, as isHTML='1'.
    action.isPlainText = false;
    // An empty name has to be written as an empty attribute: left out, it would read back as the
    // default column 'content-language' and turn the hint on again.
    action.httpLanguage = "";
    // The quote here and the angle brackets in the next value need escaping in an attribute. The
    // checks on the saved text cover only what stands before and after these two, and reading them
    // back proves the escaping.
    action.tldhint = "t'ld";
    action.langTag = "<tag>";
    action.prefix = "L_";
    XmlOutStream out;
    action.saveXML(out, "DetectLang");
    const QString saved = out.toQString();
    EXPECT_TRUE(saved.startsWith("<DetectLang version='2.08' col='body' extendedSet='1' "
                                 "bestEffort='1' fixedEncoding='0' encoding='GBK' "
                                 "encodingCol='enc' isHTML='1' httpLanguage=''"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith(" prefix='L_'/>"));

    ActionDetectLang back(XMLNode::parseString(saved), nullptr);
    EXPECT_EQ(back.col, action.col);
    EXPECT_EQ(back.extendedSet, true);
    EXPECT_EQ(back.bestEffort, true);
    EXPECT_EQ(back.fixedEncoding, false);
    EXPECT_EQ(back.encoding, action.encoding);
    EXPECT_EQ(back.encodingCol, action.encodingCol);
    EXPECT_EQ(back.isPlainText, false);
    EXPECT_EQ(back.httpLanguage, "");
    EXPECT_EQ(back.tldhint, action.tldhint);
    EXPECT_EQ(back.langTag, action.langTag);
    EXPECT_EQ(back.prefix, action.prefix);
}

} // namespace
