/*
 * Checks the lookup of stemmers by name and the two passes of the word bag. Counting passes build
 * the dictionary and the number of rows for each word, keepWords() then decides which words get a
 * column, and mapping passes give the counts of one row by column, so the tests keep to that
 * order. The stemmer last given to setStemmer() applies to the rows that follow. A plain count
 * without caches serves as the comparison on random rows, and an allocator that runs dry tests the
 * failure path.
 */
#include "bagofword/SnowballStemmer.h"
#include "bagofword/WordBag.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(SnowballStemmer, KnowsUpperCaseNamesAndAliases)
{
    QStringList names;
    // The list ends with a null pointer. Each listed name has to work in upper case.
    for (const char **name = SnowballStemmer::algorithmList(); *name; ++name) {
        names << QString::fromLatin1(*name).toUpper();
        EXPECT_TRUE(SnowballStemmer::create(names.last())) << *name;
    }
    for (const char *name : {"DANISH", "DUTCH", "ENGLISH", "FINNISH", "FRENCH", "GERMAN",
                             "HUNGARIAN", "ITALIAN", "NORWEGIAN", "PORTER", "PORTUGUESE",
                             "ROMANIAN", "RUSSIAN", "SPANISH", "SWEDISH", "TURKISH"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    for (const char *name : {"ENGLISH", "english", "EN", "ENG", "PORTER", "TURKISH"})
        EXPECT_TRUE(SnowballStemmer::create(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(SnowballStemmer::create(QStringLiteral("KLINGON")));
    EXPECT_FALSE(SnowballStemmer::create(QString()));

    auto english = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    EXPECT_STREQ(english->stem("running", 7), "run");
    // The length bounds the word: with 6 the exclamation mark is not part of it, and no terminator
    // is needed after the word.
    EXPECT_STREQ(english->stem("ponies!", 6), "poni");
}

// Feeds one row to the bag. The words are taken by value because addWord() wants writable bytes,
// so the caller's strings stay as they were.
void addRow(WordBag &bag, WordBag::Pass pass, std::vector<std::string> words)
{
    bag.beginRow(pass);
    for (std::string &w : words)
        bag.addWord(w.data(), int(w.size()));
}

TEST(WordBag, CountsRowsOnceAndKeepsFrequentWordsInFirstMetOrder)
{
    auto english = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    WordBag bag;
    bag.setStemmer(english.get());
    // Stemmed, this row is zebra, run, run, zebra and counts once for each of the two words. The
    // third row has no stemmer, so its running becomes a fourth word beside run.
    addRow(bag, WordBag::CountingPass, {"zebras", "running", "runs", "zebra"});
    addRow(bag, WordBag::CountingPass, {"run", "apple"});
    bag.setStemmer(nullptr);
    addRow(bag, WordBag::CountingPass, {"running", "zebra", "zebra"});
    ASSERT_FALSE(bag.outOfMemory());

    ASSERT_EQ(bag.wordCount(), 4);
    const char *words[] = {"zebra", "run", "appl", "running"};
    const int rows[] = {2, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(bag.word(i), words[i]);
        EXPECT_EQ(bag.rowsWith(i), rows[i]) << words[i];
    }
    EXPECT_EQ(bag.keepWords(2), (QVector<int>{0, 1}));
    // This later choice replaces the one before, so the mapping rows below have four columns.
    EXPECT_EQ(bag.keepWords(1), (QVector<int>{0, 1, 2, 3}));

    // The mapping pass finds the same words again, stemmed by the row's stemmer.
    bag.setStemmer(english.get());
    addRow(bag, WordBag::MappingPass, {"running", "runs", "zebra", "apple", "apple"});
    EXPECT_EQ(bag.rowCounts(), (QVector<int>{1, 2, 2, 0}));
    bag.setStemmer(nullptr);
    // The row before turned the same token into run. Without a stemmer it has to be found as
    // running, so a remembered result must not outlive a change of stemmer.
    addRow(bag, WordBag::MappingPass, {"running"});
    EXPECT_EQ(bag.rowCounts(), (QVector<int>{0, 0, 0, 1}));
    EXPECT_EQ(bag.wordCount(), 4);
}

TEST(WordBag, WordFlagsOfOneRowDoNotLeakIntoTheNext)
{
    WordBag bag;
    for (int row = 0; row < 5; ++row)
        addRow(bag, WordBag::CountingPass, {"a", "b", "a"});
    addRow(bag, WordBag::CountingPass, {"b"});
    addRow(bag, WordBag::CountingPass, {});
    addRow(bag, WordBag::CountingPass, {"c", "a", "c"});
    // a and b have five rows each from the loop. b gains one from the row of its own and a one
    // from the last row, where c counts once although it stands there twice.
    EXPECT_EQ(bag.rowsWith(0), 6);
    EXPECT_EQ(bag.rowsWith(1), 6);
    EXPECT_EQ(bag.rowsWith(2), 1);
}

// The plain way, as the oracle of the caches in front of the dictionary: stem every token,
// look every word up, count rows with a set.
struct PlainBag
{
    std::map<std::string, int> index;
    std::vector<std::string> words;
    std::vector<int> rows;

    std::string wordOf(SnowballStemmer *stemmer, const std::string &token)
    {
        return stemmer ? stemmer->stem(token.data(), int(token.size())) : token;
    }
    void countRow(SnowballStemmer *stemmer, const std::vector<std::string> &tokens)
    {
        std::set<int> seen;
        for (const std::string &token : tokens) {
            // words.size() is the number a new word would get. For a known word emplace() changes
            // nothing and at->second is its old number.
            const auto [at, added] = index.emplace(wordOf(stemmer, token), int(words.size()));
            if (added) {
                words.push_back(at->first);
                rows.push_back(0);
            }
            seen.insert(at->second);
        }
        for (int i : seen)
            ++rows[std::size_t(i)];
    }
};

TEST(WordBag, CachedTokensAgreeWithStemmingEveryToken)
{
    auto english = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    auto french = SnowballStemmer::create(QStringLiteral("FRENCH"));
    SnowballStemmer *stemmers[] = {english.get(), french.get(), nullptr};
    const char *vocabulary[] = {"running", "runs", "run", "ponies",   "pony",    "chanteuses",
                                "chanter", "the",  "a",   "national", "nations", "nation"};
    // The fixed seed gives the same rows in every run. The stemmer changes at random from row to
    // row, and some rows are empty.
    std::mt19937 rng(7);
    std::vector<std::pair<int, std::vector<std::string>>> rows(400);
    for (auto &[stemmer, tokens] : rows) {
        stemmer = int(rng() % 3);
        tokens.resize(rng() % 8);
        for (std::string &token : tokens)
            token = vocabulary[rng() % 12];
    }

    WordBag bag;
    PlainBag plain;
    for (auto &[stemmer, tokens] : rows) {
        bag.setStemmer(stemmers[stemmer]);
        addRow(bag, WordBag::CountingPass, tokens);
        plain.countRow(stemmers[stemmer], tokens);
    }
    ASSERT_EQ(bag.wordCount(), int(plain.words.size()));
    // The bag is counted once and then kept and mapped three times, so each threshold also shows
    // that nothing is left from the one before.
    for (int minCount : {1, 30, 80}) {
        SCOPED_TRACE(minCount);
        std::vector<int> plainKept;
        for (int i = 0; i < bag.wordCount(); ++i) {
            ASSERT_EQ(bag.word(i), plain.words[std::size_t(i)]);
            ASSERT_EQ(bag.rowsWith(i), plain.rows[std::size_t(i)]);
            if (plain.rows[std::size_t(i)] >= minCount)
                plainKept.push_back(i);
        }
        const QVector<int> kept = bag.keepWords(minCount);
        ASSERT_EQ(std::vector<int>(kept.begin(), kept.end()), plainKept);
        for (auto &[stemmer, tokens] : rows) {
            bag.setStemmer(stemmers[stemmer]);
            addRow(bag, WordBag::MappingPass, tokens);
            QVector<int> expected(kept.size(), 0);
            for (const std::string &token : tokens) {
                // The index has this word already, because the same token was counted with the
                // same stemmer; otherwise [] would add it as word 0.
                const int word = plain.index[plain.wordOf(stemmers[stemmer], token)];
                const int column = kept.indexOf(word);
                if (column >= 0)
                    ++expected[column];
            }
            ASSERT_EQ(bag.rowCounts(), expected);
        }
    }
}

int chunksLeft = 0;

void *fewChunks(std::size_t size)
{
    // Once the count is used up, every further call fails until chunksLeft is set again.
    return chunksLeft-- > 0 ? std::malloc(size) : nullptr;
}

TEST(WordBag, DictionaryOutOfMemoryIsAFailureNotANewWord)
{
    chunksLeft = 1;
    WordBag bag(fewChunks);
    testing::internal::CaptureStderr();
    int row = 0;
    // The limit of 1000 rows ends the loop if the failure never comes.
    while (!bag.outOfMemory() && row < 1000)
        addRow(bag, WordBag::CountingPass, {"word" + std::to_string(row++)});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bag.outOfMemory());
    // row is raised for the word that failed too: if word40 fails, row is 41 and the bag holds 40
    // words.
    EXPECT_EQ(bag.wordCount(), row - 1);
    for (int i = 0; i < bag.wordCount(); ++i)
        EXPECT_EQ(bag.rowsWith(i), 1);
}

} // namespace
