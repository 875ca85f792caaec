// Every action under hostile rows and random settings: random UTF-16 of every plane with lone
// surrogates, NULs and blanks, missing cells, empty texts, numbers where a text is expected, one
// cell of several megabytes, and settings out of their range. Each run either gives all its
// rows or fails with the error flag set and the run state Failed; it never crashes, hangs or
// leaves a file in the working folder. The seed is fixed, so a failure is repeated exactly.

#include "action_table.h"

#include "bagofword/ActionBagOfWord.h"
#include "correctspelling/ActionCorrectSpelling.h"
#include "detectlang/ActionDetectLang.h"
#include "phonetic/ActionPhoneticEncoding.h"
#include "transliterate/ActionUnidecode.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace {

constexpr unsigned kSeed = 20261230;
constexpr int kRunsPerAction = 40;
constexpr int kBigCellUnits = 2 * 1024 * 1024; // 4 MB of UTF-16
constexpr int kBigCellEvery = 10;              // runs
constexpr int kStepLimit = 100000;             // where the driver gives up

// The input's columns: texts under the names that the actions look for by default, two numeric
// columns and one without a name.
const QStringList kColumns = {
    "text",     "Text",    "count",     "num", "encoding", "content-language",
    "tld-hint", "langTag", "Language1", ""};
const QVector<char> kTypes = {0, 0, 'K', 'F', 0, 0, 0, 0, 0, 0};

// Column names a setting may take: present ones of both kinds, an absent one and the empty one.
const char *const kColumnChoices[] = {"text",    "Text",      "count",  "num", "encoding",
                                      "langTag", "Language1", "absent", ""};

// Values of a numeric setting, in and far out of range, and some that are no number at all.
const char *const kNumberChoices[] = {"0",           "1",          "2",           "3", "4",   "-1",
                                      "-2147483648", "2147483647", "99999999999", "7", "abc", "",
                                      "1e9",         "0.5",        "-0.5",        "40"};
const char *const kRatioChoices[] = {"0",   "1",     "0.93", "0.5", "-0.1", "-1e300",
                                     "1.5", "1e300", "nan",  "inf", "x",    ""};
const char *const kFlagChoices[] = {"0", "1", "2", "-1", "yes", ""};
const char *const kStemmerChoices[] = {"english", "ENGLISH", "french",    "porter",
                                       "klingon", "",        "../english"};
const char *const kEncodingChoices[] = {"UTF8", "ISO_8859_1", "JAPANESE_SHIFT_JIS", "nonsense", ""};
const char *const kTextChoices[] = {"", "T_", "?", "&lt;&amp;&gt;", "very long prefix of a name"};

// Words common enough for the word bag to keep some.
const char *const kWords[8] = {" the ", " cat ", " sat ", " on ", " a ", " mat ", " and ", " ran "};

class Hostile
{
public:
    explicit Hostile(unsigned seed) : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template <std::size_t N> const char *pick(const char *const (&choices)[N])
    {
        return choices[below(int(N))];
    }

    // A text of random UTF-16: words, blanks, NULs, lone and paired surrogates, any unit.
    QString text(int maxUnits)
    {
        QString s;
        const int length = below(maxUnits + 1);
        s.reserve(length + 1);
        while (s.size() < length) {
            switch (below(12)) {
            case 0:
                s += QChar(char16_t(below(0x10000)));
                break;
            case 1:
                s += QChar(char16_t(0xD800 + below(0x800))); // lone or accidental pair
                break;
            case 2: {
                const char32_t c = char32_t(0x10000 + below(0x100000));
                s += QChar(QChar::highSurrogate(c));
                s += QChar(QChar::lowSurrogate(c));
                break;
            }
            case 3:
                s += QChar(u"\0\t\n\r \u00A0\u2028\u3000\uFEFF\uFFFF"[below(10)]);
                break;
            case 4:
                s += QChar(char16_t(0x80 + below(0x780))); // Latin, Greek, Cyrillic, Hebrew...
                break;
            case 5:
            case 6:
            case 7:
                s += QLatin1String(kWords[below(8)]);
                break;
            default:
                s += QChar(char16_t(u"abcdefghijklmnopqrstuvwxyz ABCXYZ,.'-0123456789"[below(47)]));
            }
        }
        return s;
    }

    // One cell of a text column: missing, empty, short or long random text.
    QString cell()
    {
        if (chance(holes))
            return QString();
        if (chance(holes))
            return QStringLiteral("");
        return text(chance(10) ? 400 : 24);
    }

    // The percentage of missing cells, and again of empty texts, in the table being made.
    int holes = 10;

private:
    std::mt19937 random_;
};

// The values one setting may take.
struct Choices
{
    const char *const *values;
    int count;
};
template <std::size_t N> constexpr Choices choices(const char *const (&values)[N])
{
    return {values, int(N)};
}

struct Setting
{
    const char *name;
    Choices choices;
    int absent = 40; // the percentage of elements without it, where the default stands
};

struct ActionCase
{
    const char *name;
    bool rowByRow;   // one output row for every input row
    bool columnList; // the columns to work on are <c> children
    std::vector<Setting> settings;
    std::function<std::unique_ptr<ActionItem>(const XMLNode &, GlobalParameters *)> make;
};

template <class Action> std::unique_ptr<ActionItem> make(const XMLNode &node, GlobalParameters *c)
{
    return std::make_unique<Action>(node, c);
}

const Choices kColumn = choices(kColumnChoices);
const Choices kNumber = choices(kNumberChoices);
const Choices kRatio = choices(kRatioChoices);
const Choices kFlag = choices(kFlagChoices);
const Choices kText = choices(kTextChoices);

const ActionCase kCases[] = {
    {"BagOfWord",
     true,
     false,
     {{"column", kColumn},
      {"prefix", kText},
      {"mode", kNumber},
      {"stemmer", choices(kStemmerChoices)},
      {"language", kColumn},
      {"tfidf", kFlag},
      {"eol", kFlag},
      {"minCount", kNumber},
      {"maxWordLen", kNumber}},
     make<ActionBagOfWord>},
    {"CorrectSpelling",
     false,
     false,
     {{"similarityType", kNumber},
      {"lowCount", kNumber},
      {"similarityTreshold", kRatio},
      {"maxIter", kNumber},
      {"minRegroup", kNumber},
      {"matchAgainstMostRepresentedModality", kFlag},
      {"toCapitalLetters", kFlag},
      {"duplicateAction", kNumber},
      {"checkSort", kFlag},
      {"removePunctuation", kFlag},
      {"regroupWithHeavyOnly", kFlag},
      {"textVar", kColumn, 70},
      {"countVar", kColumn, 70},
      {"partitionVar", kColumn, 80}},
     make<ActionCorrectSpelling>},
    {"DetectLang",
     true,
     false,
     {{"col", kColumn},
      {"extendedSet", kFlag},
      {"bestEffort", kFlag},
      {"fixedEncoding", kFlag},
      {"encoding", choices(kEncodingChoices)},
      {"encodingCol", kColumn},
      {"isHTML", kFlag},
      {"httpLanguage", kColumn},
      {"tldhint", kColumn},
      {"langTag", kColumn},
      {"prefix", kText}},
     make<ActionDetectLang>},
    {"PhoneticEncoding",
     true,
     true,
     {{"encodeVowels", kFlag},
      {"encodeExact", kFlag},
      {"outputAlt", kFlag},
      {"maxLength", kNumber}},
     make<ActionPhoneticEncoding>},
    {"Transliterate",
     true,
     true,
     {{"err", kNumber}, {"replacement", kText}, {"prefix", kText}},
     make<ActionUnidecode>},
};

// A random settings element of the action.
QString settingsElement(Hostile &h, const ActionCase &action)
{
    QString element = QStringLiteral("<") + QLatin1String(action.name);
    for (const Setting &setting : action.settings) {
        if (h.chance(setting.absent))
            continue;
        element += QStringLiteral(" %1='%2'")
                       .arg(QLatin1String(setting.name),
                            QLatin1String(setting.choices.values[h.below(setting.choices.count)]));
    }
    if (!action.columnList)
        return element + QStringLiteral("/>");
    element += QLatin1Char('>');
    for (int n = h.below(4); n > 0; --n)
        element += QStringLiteral("<c>%1</c>").arg(QLatin1String(h.pick(kColumnChoices)));
    return element + QStringLiteral("</") + QLatin1String(action.name) + QLatin1Char('>');
}

// A hostile table; with `big`, one of its text cells holds several megabytes. Rows of
// CorrectSpelling's table carry counts that are often equal, negative or huge. Some tables have
// no hole at all, so that the runs that need whole columns get through too.
void fillTable(Hostile &h, TableSource &source, int rows, bool big)
{
    const int holeChoices[] = {0, 1, 10, 30};
    h.holes = holeChoices[h.below(4)];
    const int bigRow = big && rows > 0 ? h.below(rows) : -1;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int i = 0; i < kColumns.size(); ++i) {
            if (kTypes[i] == 'K')
                cells << (h.chance(h.holes) ? QString()
                                            : QString::number(h.chance(20) ? 2147483647 - h.below(3)
                                                                           : h.below(400) - 5));
            else if (kTypes[i] == 'F')
                cells << (h.chance(h.holes) ? QString() : QString::number(h.below(1000) / 7.0));
            else
                cells << h.cell();
        }
        if (r == bigRow)
            cells[h.below(2)] = h.text(kBigCellUnits).leftJustified(kBigCellUnits, QChar('x'));
        OneRow &row = source.add(cells);
        // The constant missing cell, as the row files give it, besides the null pointer.
        for (int i = 0; i < kColumns.size(); ++i)
            if (kTypes[i] == 0 && h.chance(h.holes / 3))
                row.setCol(
                    i, const_cast<char *>(reinterpret_cast<const char *>(TextCell::missingCell)));
    }
}

void PrintTo(const ActionCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostileRows : public ::testing::TestWithParam<ActionCase>
{
};

TEST_P(HostileRows, EveryRunGivesAllItsRowsOrFailsCleanly)
{
    const ActionCase &action = GetParam();
    Hostile h(kSeed + unsigned(qHash(QLatin1String(action.name), 0)));
    int failed = 0;
    for (int run = 0; run < kRunsPerAction; ++run) {
        const QString element = settingsElement(h, action);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + element.toStdString());
        QString error;
        const XMLNode node = XMLNode::parseString(element, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const int rows = h.chance(10) ? 0 : 1 + h.below(120);
        TableSource source(kColumns, kTypes);
        fillTable(h, source, rows, run % kBigCellEvery == 1);
        TableSink sink;
        GlobalParameters context(dir.path());
        std::unique_ptr<ActionItem> item = action.make(node, &context);
        LogCapture log;
        const int steps = runAction(*item, source, sink, context);
        ASSERT_LT(steps, kStepLimit) << "the run does not end";
        // close() may be called again, as the host does after a failure.
        item->close();

        if (context.runState == GlobalParameters::Failed) {
            ++failed;
            EXPECT_TRUE(item->errorFlag) << "failed without the error flag";
        } else {
            EXPECT_EQ(context.runState, GlobalParameters::Running);
            EXPECT_FALSE(item->errorFlag) << log.lines().join('\n').toStdString();
            if (action.rowByRow) {
                EXPECT_EQ(sink.rows.size(), rows);
            }
        }
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
    }
    // Some runs must get through, or the rows were never looked at.
    EXPECT_LE(failed, kRunsPerAction - kRunsPerAction / 8);
}

INSTANTIATE_TEST_SUITE_P(AllActions, HostileRows, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
