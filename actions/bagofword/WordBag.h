#pragma once

#include "BagOfWordTokenizer.h"
#include "TokenCache.h"

#include "StringVectorRBT.h"

#include <QVector>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class SnowballStemmer;

// The words of one run of the word bag. In the counting pass each word is stemmed and stored,
// and the number of rows it occurs in is counted; keepWords() then chooses the columns, and in
// the mapping pass each row's words are counted per kept word. The stemmers are borrowed and
// must outlive the bag (or the next setStemmer call).
class WordBag : public BagOfWordTokenizer::WordSink
{
public:
    enum Pass
    {
        MappingPass = 0,
        CountingPass = 1,
    };

    // The dictionary's chunks come from allocate (the default: malloc).
    explicit WordBag(StringVectorRBT::Allocator allocate = nullptr)
        : wordDictionary(1000, -1, 0, allocate)
    {
    }

    // The stemmer of the words that follow; null for none.
    void setStemmer(SnowballStemmer *stemmer);
    // Starts a row: in the counting pass its words raise each word's row count once, in the
    // mapping pass they are counted into rowCounts().
    void beginRow(Pass pass);
    void addWord(char *bytes, int length) override;

    // Set when a word could not be stemmed or stored for want of memory; the run must fail.
    bool outOfMemory() const { return failed; }

    int wordCount() const { return wordDictionary.count(); }
    const char *word(int i) const { return wordDictionary.getString(i); }
    int rowsWith(int i) const { return docFreq[i]; }

    // Keeps the words found in at least minCount rows as columns, in the order in which they
    // were first met, and returns their word indexes.
    QVector<int> keepWords(int minCount);
    // Per kept word, its occurrences in the current row of the mapping pass.
    const QVector<int> &rowCounts() const { return rowWordCounts; }

private:
    int indexOf(char *bytes, int length);

    StringVectorRBT wordDictionary;
    QVector<int> docFreq;
    std::vector<std::uint8_t> seenInRow;
    std::vector<int> seenThisRow;
    QVector<int> columnOfWord;
    QVector<int> rowWordCounts;
    int knownWords = 0;
    Pass pass = CountingPass;
    bool failed = false;

    // Per stemmer: each token met, with its word; and, once the columns are chosen, each
    // token whose word is a column, with the column. Every other token then needs no work.
    struct TokenCaches
    {
        TokenCache words;
        TokenCache columns;
        bool columnsComplete = false; // columns holds every token of a kept word
    };
    SnowballStemmer *stemmer = nullptr;
    TokenCaches *caches = nullptr;
    std::unordered_map<const SnowballStemmer *, std::unique_ptr<TokenCaches>> cachesOfStemmer;
};
