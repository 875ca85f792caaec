// The word bag action end to end on small tables held in memory: columns, counts and weights
// worked by hand, stemming, phrases, and every failure, each leaving no temporary file.

#include "bagofword/ActionBagOfWord.h"

#include <pelquora/MainUI.h>
#include <pelquora/XmlTools.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

using Table = QVector<QStringList>; // first row: the column names

// Rows of a table given as texts; a column may be declared numeric.
class MemoryRows : public RowSource
{
public:
    // metas may be shorter than the header: nextRow() sets a type only for the columns it covers,
    // so an empty list declares none.
    explicit MemoryRows(Table table, QVector<MetaInfo> metas = {})
        : table(std::move(table)), metas(std::move(metas))
    {
    }
    OneRow *nextRow() override
    {
        // next is the index of the row handed out last and starts at the header, so the first call
        // gives table[1]. At the end it does not move: a further call returns null and calls atEnd
        // again. A table with only a header ends at the first call.
        if (next + 1 >= table.size()) {
            if (atEnd)
                atEnd();
            return nullptr;
        }
        const QStringList &cells = table[++next];
        // The same OneRow is filled again for each call, so a caller may use the returned pointer
        // only until it asks for the next row.
        row.releaseOwnCells();
        row.setColName(QVector<QString>(table[0].begin(), table[0].end()));
        for (int i = 0; i < metas.size(); ++i)
            row.setMetaType(i, metas[i]);
        for (int i = 0; i < cells.size(); ++i)
            row.setColAsString(i, cells[i]);
        return &row;
    }
    std::function<void()> atEnd; // called when the end of the table is reached

private:
    Table table;
    QVector<MetaInfo> metas;
    int next = 0;
    OneRow row;
};

// Keeps what the action writes as texts, in the shape of the input tables, so that a test can
// compare whole tables. The header comes from the first row written, so a run that fails before
// any output leaves the table empty.
class CollectedRows : public RowSink
{
public:
    void writeRow(const OneRow &out) override
    {
        // Called before the row is stored: at the first row the table is still empty, at the
        // second it holds the header and one row, size 2.
        if (onRow)
            onRow();
        if (table.isEmpty()) {
            QStringList header;
            for (int i = 0; i < out.getNumberOfColumns(); ++i) {
                header << out.colName(i);
                metas << out.getMetaType(i);
            }
            table << header;
        }
        QStringList cells;
        QString scratch;
        for (int i = 0; i < out.getNumberOfColumns(); ++i)
            cells << out.col(i, scratch);
        table << cells;
    }
    Table table;
    QVector<MetaInfo> metas;
    std::function<void()> onRow;
};

struct LogLine
{
    int level;
    QString text;
};

// Gives each test a temporary working directory of its own and records what is logged. dir is
// declared before context, so it is destroyed after it.
class BagOfWordRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        context = std::make_unique<GlobalParameters>(dir.path());
        // The handler holds this, so TearDown() has to take it away before the fixture is gone.
        MainUI::setLogHandler([this](int level, const QString &text) {
            log.push_back({level, text});
        });
    }
    void TearDown() override { MainUI::setLogHandler(nullptr); }

    // The action gets a bare pointer to the context, so a test that needs another working
    // directory replaces context first and makes the action afterwards.
    std::unique_ptr<ActionBagOfWord> action(const QString &xml)
    {
        return std::make_unique<ActionBagOfWord>(XMLNode::parseString(xml), context.get());
    }

    // Runs the action as the host does; true when it finished without failing.
    bool run(ActionBagOfWord &bag, MemoryRows &rows, MemoryRows *phrases = nullptr)
    {
        // Output of an earlier run is dropped here. The hook is copied from the fixture's onRow,
        // since one set on out itself would be lost.
        out = CollectedRows();
        out.onRow = onRow;
        bag.connectInPin(0, &rows);
        // Connected even when null, so that phrases from an earlier run of the same action do not
        // stay on the pin.
        bag.connectInPin(1, phrases);
        bag.connectOutPin(&out);
        // Set for each run, because a failed run leaves Failed behind and the loop below would
        // then never take a step.
        context->runState = GlobalParameters::Running;
        bag.init();
        bag.setRunFunction();
        while (context->runState == GlobalParameters::Running && !bag.step()) {
        }
        // Read before close(), which is called after a failed run as well; the tests look for left
        // files only after that.
        const bool ok = context->runState == GlobalParameters::Running && !bag.errorFlag;
        bag.close();
        return ok;
    }

    QStringList leftFiles() const { return QDir(dir.path()).entryList(QDir::Files); }
    QStringList errors() const
    {
        QStringList texts;
        for (const LogLine &line : log)
            if (line.level == MainUI::LogError)
                texts << line.text;
        return texts;
    }
    int warnings() const
    {
        return int(std::count_if(log.begin(), log.end(),
                                 [](const LogLine &l) { return l.level == MainUI::LogWarning; }));
    }

    QTemporaryDir dir;
    std::unique_ptr<GlobalParameters> context;
    std::vector<LogLine> log;
    CollectedRows out;
    std::function<void()> onRow;
};

// the, cat and sat are each in two rows, dog and a in one, and the last row has no word at all.
const Table pets = {
    {"id", "text"}, {"1", "The cat sat."}, {"2", "the dog sat, sat"}, {"3", "A CAT"}, {"4", ""}};

TEST_F(BagOfWordRun, CountsKeptWordsInFirstMetOrder)
{
    // With minCount 2, dog and a get no column. sat stands twice in row 2: that is one row towards
    // minCount, but 2 in the cell.
    auto bag = action("<BagOfWord mode='0' minCount='2'/>");
    MemoryRows rows(pets);
    ASSERT_TRUE(run(*bag, rows));
    const Table expected = {{"id", "text", "T_the", "T_cat", "T_sat"},
                            {"1", "The cat sat.", "1", "1", "1"},
                            {"2", "the dog sat, sat", "1", "0", "2"},
                            {"3", "A CAT", "0", "1", "0"},
                            {"4", "", "0", "0", "0"}};
    EXPECT_EQ(out.table, expected);
    EXPECT_EQ(out.metas[1], MetaInfo());
    EXPECT_EQ(out.metas[2], MetaInfo(48, -1));
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(BagOfWordRun, WeightsAreTermFrequencyOfKeptWordsTimesIdf)
{
    // the, cat, sat each in 2 of 4 rows: idf = ln 2 = 0.693147. A row without a kept word
    // weighs 0 everywhere.
    auto bag = action("<BagOfWord mode='0' minCount='2' tfidf='1'/>");
    // Row 1 has three kept words, so each weighs 1/3 of 0.693147 = 0.231049. Row 2 is also divided
    // by 3 (the, sat, sat), as dog is not kept: sat weighs 2/3 of 0.693147 = 0.462098. In row 3
    // cat is the only kept word and weighs the full idf.
    MemoryRows rows(pets);
    ASSERT_TRUE(run(*bag, rows));
    const Table expected = {{"id", "text", "T_the", "T_cat", "T_sat"},
                            {"1", "The cat sat.", "0.231049", "0.231049", "0.231049"},
                            {"2", "the dog sat, sat", "0.231049", "0", "0.462098"},
                            {"3", "A CAT", "0", "0.693147", "0"},
                            {"4", "", "0", "0", "0"}};
    EXPECT_EQ(out.table, expected);

    // A word in every row weighs ln 1 = 0.
    // y: idf = ln 1.5 = 0.405465, times 1/2 and 2/3.
    auto everywhere = action("<BagOfWord mode='0' minCount='2' tfidf='1'/>");
    MemoryRows same({{"text"}, {"x y"}, {"x"}, {"x y y"}});
    ASSERT_TRUE(run(*everywhere, same));
    EXPECT_EQ(out.table, (Table{{"text", "T_x", "T_y"},
                                {"x y", "0", "0.202733"},
                                {"x", "0", "0"},
                                {"x y y", "0", "0.27031"}}));
}

TEST_F(BagOfWordRun, StemsByTheSettingInAnyCase)
{
    auto bag = action("<BagOfWord stemmer='english' minCount='1' prefix='w:'/>");
    MemoryRows rows({{"text"}, {"Running runs"}, {"ponies run"}});
    ASSERT_TRUE(run(*bag, rows));
    EXPECT_EQ(
        out.table,
        (Table{{"text", "w:run", "w:poni"}, {"Running runs", "2", "0"}, {"ponies run", "1", "1"}}));
    EXPECT_EQ(warnings(), 0);

    auto unknown = action("<BagOfWord stemmer='Klingon' minCount='1'/>");
    MemoryRows again({{"text"}, {"Running runs"}});
    ASSERT_TRUE(run(*unknown, again));
    EXPECT_EQ(out.table[0], (QStringList{"text", "T_running", "T_runs"}));
    // The log covers both runs of this test, so size 1 also shows that a bad setting is reported
    // once for the run, not once for each pass.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, MainUI::LogWarning);
    EXPECT_EQ(log[0].text, "Cannot initialize stemmer 'Klingon' with 'UTF_8' encoding.Continuing "
                           "without stemmer.");
}

TEST_F(BagOfWordRun, StemsByTheLanguageOfEachRow)
{
    // In mode 2 the column lang names the algorithm for its own row. running under english and
    // runs under ENGLISH meet in T_run, while runs under klingon stays unstemmed and gets a column
    // of its own.
    auto bag = action("<BagOfWord mode='2' language='lang' minCount='1'/>");
    MemoryRows rows({{"lang", "text"},
                     {"english", "running"},
                     {"ENGLISH", "runs"},
                     {"french", "chanteuses"},
                     {"klingon", "runs"}});
    ASSERT_TRUE(run(*bag, rows));
    EXPECT_EQ(out.table, (Table{{"lang", "text", "T_run", "T_chanteux", "T_runs"},
                                {"english", "running", "1", "0", "0"},
                                {"ENGLISH", "runs", "1", "0", "0"},
                                {"french", "chanteuses", "0", "1", "0"},
                                {"klingon", "runs", "0", "0", "1"}}));
    // Once per pass for the row that names a missing algorithm.
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(log[0].text, "Cannot initialize stemmer 'KLINGON' with 'UTF_8' encoding.Continuing "
                           "without stemmer.");
}

TEST_F(BagOfWordRun, CloseFreesEveryStemmerWhateverTheModeSaysByThen)
{
    // Found by the leak checker when a stemmer outlives close().
    auto bag = action("<BagOfWord mode='2' language='lang' minCount='1'/>");
    MemoryRows rows({{"lang", "text"}, {"english", "running"}, {"french", "chanteuses"}});
    // Driven by hand instead of through run(), because mode has to change between the last step
    // and close().
    bag->connectInPin(0, &rows);
    bag->connectOutPin(&out);
    context->runState = GlobalParameters::Running;
    bag->init();
    bag->setRunFunction();
    while (!bag->step()) {
    }
    // close() has to go by the stemmers that exist, not by mode, or those made for english and
    // french would stay allocated.
    bag->mode = ActionBagOfWord::NoStemming;
    EXPECT_EQ(bag->close(), 0);
    EXPECT_EQ(out.table.size(), 3);
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(BagOfWordRun, PhrasesOnPinOneStayWhole)
{
    auto bag = action("<BagOfWord mode='0' minCount='1'/>");
    MemoryRows rows({{"text"}, {"New-York times"}, {"the.new-york.times"}});
    MemoryRows phrases({{"phrase"}, {"new-york"}, {"Los-Angeles"}});
    ASSERT_TRUE(run(*bag, rows, &phrases));
    EXPECT_EQ(out.table[0], (QStringList{"text", "T_new-york", "T_times", "T_the"}));
    EXPECT_EQ(out.table[2], (QStringList{"the.new-york.times", "1", "1", "1"}));

    // A phrase table without rows acts like no phrases, and those of the first run are forgotten:
    // new-york is now split at the hyphen.
    MemoryRows noPhrases({{"phrase"}});
    MemoryRows again({{"text"}, {"new-york"}});
    ASSERT_TRUE(run(*bag, again, &noPhrases));
    EXPECT_EQ(out.table[0], (QStringList{"text", "T_new", "T_york"}));
}

TEST_F(BagOfWordRun, KeepsWordsInAtLeastMinCountRows)
{
    auto bag = action("<BagOfWord mode='0' minCount='3'/>");
    // a is in 4 rows, c in 3 and b in 2, so a row count equal to minCount is enough to keep a
    // word.
    MemoryRows rows({{"text"}, {"a b"}, {"a b c"}, {"a c"}, {"c a"}});
    ASSERT_TRUE(run(*bag, rows));
    EXPECT_EQ(out.table[0], (QStringList{"text", "T_a", "T_c"}));
}

TEST_F(BagOfWordRun, SecondRunOfTheSameActionGivesTheSameTable)
{
    auto bag = action("<BagOfWord minCount='2' tfidf='1'/>");
    MemoryRows first(pets);
    ASSERT_TRUE(run(*bag, first));
    const Table once = out.table;
    // Counts carried over from the first run would show here: dog, in one row of pets, would reach
    // minCount with 1 + 1 = 2 and gain a column.
    MemoryRows second(pets);
    ASSERT_TRUE(run(*bag, second));
    EXPECT_EQ(out.table, once);
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(BagOfWordRun, FailuresLogTheirMessageAndLeaveNoFile)
{
    struct Failure
    {
        const char *xml;
        Table table;
        QVector<MetaInfo> metas;
        QString message;
    };
    // No word of pets is in three rows, which makes the fourth entry fail. The last has a header
    // and no rows, and its message shows the default minCount.
    const Failure failures[] = {
        {"<BagOfWord column='body'/>", pets, {}, "Cannot find column name 'body'."},
        {"<BagOfWord mode='2'/>", pets, {}, "Cannot find column name 'Language1'."},
        {"<BagOfWord column='id'/>",
         pets,
         {MetaInfo('K', -1)},
         "Unsupported meta-type for column named 'id' (please convert to string type first)."},
        {"<BagOfWord minCount='3'/>",
         pets,
         {},
         "No columns remaining. No word appears in more than 3 documents."},
        {"<BagOfWord/>",
         {{"text"}},
         {},
         "No columns remaining. No word appears in more than 42 documents."},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.xml);
        // errors() is compared with a list of exactly one message, so those of the entry before
        // have to go.
        log.clear();
        auto bag = action(QString::fromLatin1(f.xml));
        MemoryRows rows(f.table, f.metas);
        EXPECT_FALSE(run(*bag, rows));
        EXPECT_EQ(context->runState, GlobalParameters::Failed);
        EXPECT_TRUE(bag->errorFlag);
        EXPECT_EQ(errors(), QStringList{f.message});
        EXPECT_TRUE(out.table.isEmpty());
        EXPECT_TRUE(leftFiles().isEmpty());
        // run() has already closed the action; closing it a second time after a failure has to
        // work too.
        bag->close();
    }
}

TEST_F(BagOfWordRun, TempFileThatCannotBeOpenedFailsTheRun)
{
    // This directory is never created, so no file can be opened in it.
    context = std::make_unique<GlobalParameters>(dir.filePath("missing"));
    auto bag = action("<BagOfWord/>");
    MemoryRows rows(pets);
    EXPECT_FALSE(run(*bag, rows));
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_EQ(
        errors().last(),
        QStringLiteral("Cannot open BagOfWord temp file '%1' for write.").arg(bag->tempFilePath()));
}

// Rows enough that the temporary file is longer than the reader's buffer.
Table manyRows()
{
    Table table = {{"text"}};
    for (int i = 0; i < 20000; ++i)
        table << QStringList{QStringLiteral("row %1 of the long table, with words").arg(i)};
    return table;
}

TEST_F(BagOfWordRun, TempFileLostBetweenThePassesFailsTheRun)
{
    auto bag = action("<BagOfWord minCount='1'/>");
    MemoryRows rows(pets);
    // The hook fires when the counting pass asks for a row past the last one, so the file is gone
    // before the mapping pass reads it and no row comes out.
    rows.atEnd = [&] { QFile::remove(bag->tempFilePath()); };
    EXPECT_FALSE(run(*bag, rows));
    EXPECT_EQ(errors().last(),
              QStringLiteral("Cannot read BagOfWord temp file '%1'.").arg(bag->tempFilePath()));
    EXPECT_TRUE(out.table.isEmpty());
}

TEST_F(BagOfWordRun, TempFileCutShortFailsTheRun)
{
    auto bag = action("<BagOfWord minCount='1'/>");
    MemoryRows rows(manyRows());
    onRow = [&] {
        // At size 2 the second row is being handed over, so the mapping pass is already reading.
        // resize() would lengthen a shorter file, which is why this test needs the large table.
        if (out.table.size() == 2)
            QFile(bag->tempFilePath()).resize(300 * 1024);
    };
    EXPECT_FALSE(run(*bag, rows));
    EXPECT_EQ(errors().last(),
              QStringLiteral("Cannot read BagOfWord temp file '%1'.").arg(bag->tempFilePath()));
    // The header and all 20000 rows would make 20001; fewer means that the pass stopped at the
    // cut.
    EXPECT_LT(out.table.size(), 20001);
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(BagOfWordRun, TempFileThatCannotBeFlushedFailsTheRun)
{
    // Every row stays in the writer's buffer until the end, where the flush hits the limit.
    auto bag = action("<BagOfWord minCount='1'/>");
    MemoryRows rows(pets);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with an error that the action can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rows.atEnd = [&] {
        struct rlimit small = old;
        // Only the soft limit is lowered, since an unprivileged process could not raise the hard
        // limit again.
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    };
    // The result is kept in a variable so that the limit and the signal handling, which hold for
    // the whole process, are restored before anything is checked.
    const bool ok = run(*bag, rows);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors().last(),
              QStringLiteral("Cannot write BagOfWord temp file '%1'.").arg(bag->tempFilePath()));
    EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(BagOfWordRun, PercentInTheWorkingDirectoryStaysAsItIs)
{
    // A path that went through QString::arg() as part of the pattern would have its %1 replaced.
    const QString odd = dir.filePath("work%1dir");
    ASSERT_TRUE(QDir().mkpath(odd));
    context = std::make_unique<GlobalParameters>(odd);
    auto bag = action("<BagOfWord minCount='1'/>");
    MemoryRows rows(pets);
    QStringList during;
    // Listed while the run is under way, to show that the temporary file is in this directory.
    // leftFiles() would not find it, as it does not look below dir.
    rows.atEnd = [&] { during = QDir(odd).entryList(QDir::Files); };
    ASSERT_TRUE(run(*bag, rows));
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(bag->tempFilePath().startsWith(odd + "/BagOfWord_Tmp_"));
    EXPECT_TRUE(QDir(odd).entryList(QDir::Files).isEmpty());
}

TEST_F(BagOfWordRun, CompletionFollowsBothPasses)
{
    auto bag = action("<BagOfWord minCount='1'/>");
    MemoryRows rows(pets);
    std::vector<float> seen;
    // Gives one value at the end of the input; the hook below adds one for each of the four rows.
    // After n rows the completion is 0.5 + 0.5 * n / 4, so 0.625, 0.75, 0.875 and at last 1, but
    // with n = 0 it is still -1. Eighths are exact in a float, so the values can be compared
    // directly.
    rows.atEnd = [&] { seen.push_back(bag->computeCompletion()); };
    onRow = [&] { seen.push_back(bag->computeCompletion()); };
    ASSERT_TRUE(run(*bag, rows));
    // Without an upstream action the counting pass has no progress to show; each row handed
    // over in the mapping pass is counted after it has gone.
    EXPECT_EQ(seen, (std::vector<float>{-1.0f, -1.0f, 0.625f, 0.75f, 0.875f}));
    EXPECT_EQ(bag->computeCompletion(), 1.0f);
}

TEST(BagOfWordSettings, DefaultsWriteNothingAndEveryChangeReadsBack)
{
    ActionBagOfWord plain(XMLNode::emptyNode(), nullptr);
    EXPECT_EQ(plain.column, "text");
    EXPECT_EQ(plain.prefix, "T_");
    EXPECT_EQ(plain.stemmer, "ENGLISH");
    EXPECT_EQ(plain.language, "Language1");
    EXPECT_EQ(plain.mode, 1);
    EXPECT_EQ(plain.maxWordLen, 40);
    EXPECT_FALSE(plain.tfidf);
    EXPECT_FALSE(plain.eol);
    EXPECT_EQ(plain.minCount, 42);
    EXPECT_EQ(plain.inputPinCount, 2);
    XmlOutStream empty;
    plain.saveXML(empty, "BagOfWord");
    EXPECT_EQ(empty.toQString(), "<BagOfWord version='2.08'/>\n");
    bool answer = false;
    EXPECT_EQ(plain.fullTableRequiredToComputeMetas(0, &answer), 0);
    EXPECT_TRUE(answer);

    ActionBagOfWord changed(XMLNode::emptyNode(), nullptr);
    // The quotes here and the < in the prefix would break the attributes if they were written as
    // they are. The escaped form is not checked, only that both values read back the same.
    changed.column = "body 'x'";
    changed.prefix = "w<";
    changed.mode = 2;
    changed.stemmer = "english";
    changed.language = "lang";
    changed.tfidf = true;
    changed.eol = true;
    changed.minCount = 3;
    changed.maxWordLen = 12;
    XmlOutStream out;
    changed.saveXML(out, "BagOfWord");
    const QString xml = out.toQString();
    EXPECT_TRUE(xml.startsWith("<BagOfWord version='2.08' column='"));
    EXPECT_TRUE(xml.contains(" mode='2' stemmer='english' language='lang' tfidf='1' eol='1' "
                             "minCount='3' maxWordLen='12'/>\n"));
    ActionBagOfWord back(XMLNode::parseString(xml), nullptr);
    EXPECT_EQ(back.column, changed.column);
    EXPECT_EQ(back.prefix, changed.prefix);
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.stemmer, "english");
    EXPECT_EQ(back.language, "lang");
    EXPECT_TRUE(back.tfidf);
    EXPECT_TRUE(back.eol);
    EXPECT_EQ(back.minCount, 3);
    EXPECT_EQ(back.maxWordLen, 12);
}

TEST(BagOfWordSettings, ActionThatNeverRanClosesQuietly)
{
    QTemporaryDir dir;
    GlobalParameters context(dir.path());
    {
        // The inner block destroys the action before the run state and the directory are checked,
        // so its destructor is covered as well.
        ActionBagOfWord bag(XMLNode::emptyNode(), &context);
        EXPECT_EQ(bag.close(), 0);
        EXPECT_EQ(bag.close(), 0);
        EXPECT_EQ(bag.computeCompletion(), -1.0f);
    }
    EXPECT_EQ(context.runState, GlobalParameters::Idle);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
