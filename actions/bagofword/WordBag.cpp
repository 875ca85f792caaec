/*
 * Counts in a first pass how many rows each stemmed word occurs in, and in a second how often the
 * kept words occur in each row. addWord() gets a token's word from indexOf(), which asks the
 * current stemmer's cache before stemming and inserting. docFreq grows in step with the
 * dictionary, so one index serves both. keepWords() belongs between the passes: it assigns the
 * columns and fills the caches that the mapping pass reads.
 */
#include "WordBag.h"

#include "SnowballStemmer.h"

void WordBag::setStemmer(SnowballStemmer *newStemmer)
{
    if (caches && newStemmer == stemmer)
        return;
    stemmer = newStemmer;
    // Each stemmer has caches of its own, since one token can have different stems under different
    // stemmers.
    std::unique_ptr<TokenCaches> &entry = cachesOfStemmer[stemmer];
    if (!entry)
        entry = std::make_unique<TokenCaches>();
    caches = entry.get();
}

void WordBag::beginRow(Pass rowPass)
{
    pass = rowPass;
    if (!caches)
        setStemmer(nullptr);
    if (pass == MappingPass) {
        rowWordCounts.fill(0);
        return;
    }
    for (int i : seenThisRow)
        seenInRow[std::size_t(i)] = 0;
    seenThisRow.clear();
    // Words from this index on are first met in this row. With 10 words known, word 10 starts with
    // a row count of 1 in indexOf(), and its repeats in the row add nothing.
    knownWords = wordDictionary.count();
    seenInRow.resize(std::size_t(knownWords), 0);
}

// The dictionary index of a token's word: remembered per stemmer and token, or stemmed and
// stored. -1 once memory has run out.
int WordBag::indexOf(char *bytes, int length)
{
    TokenCache &cache = caches->words;
    int index = cache.find(bytes, length);
    if (index != TokenCache::missing)
        return index;
    int result;
    if (stemmer) {
        const char *stem = stemmer->stem(bytes, length);
        if (!stem) {
            failed = true;
            return -1;
        }
        result = wordDictionary.insert(stem);
    } else {
        result = wordDictionary.insert(bytes, length);
    }
    if (result == StringVectorRBT::Added) {
        index = wordDictionary.count() - 1;
        docFreq.append(pass == CountingPass ? 1 : 0);
    } else if (result >= 0) {
        index = result;
    } else {
        failed = true;
        return -1;
    }
    cache.add(bytes, length, index);
    return index;
}

void WordBag::addWord(char *bytes, int length)
{
    // With complete columns a miss is final: the token's word has no column. Otherwise the token
    // takes the slower way through indexOf().
    if (pass == MappingPass && caches->columnsComplete) {
        const int column = caches->columns.find(bytes, length);
        if (column != TokenCache::missing)
            ++rowWordCounts[column];
        return;
    }
    const int i = indexOf(bytes, length);
    if (i < 0)
        return;
    if (pass == CountingPass) {
        // A word new in this row already counts this row; a known one counts it once.
        if (i < knownWords && !seenInRow[std::size_t(i)]) {
            seenInRow[std::size_t(i)] = 1;
            seenThisRow.push_back(i);
            ++docFreq[i];
        }
    } else if (i < columnOfWord.size() && columnOfWord[i] != -1) {
        ++rowWordCounts[columnOfWord[i]];
    }
}

QVector<int> WordBag::keepWords(int minCount)
{
    QVector<int> kept;
    columnOfWord.fill(-1, wordDictionary.count());
    for (int i = 0; i < wordDictionary.count(); ++i) {
        // With minCount 2 and row counts 3, 1, 2, the words get columns 0, -1, 1 and the result is
        // 0, 2.
        if (docFreq[i] >= minCount) {
            columnOfWord[i] = kept.size();
            kept.append(i);
        }
    }
    rowWordCounts.fill(0, kept.size());

    // The tokens of the kept words, so that the mapping pass neither stems nor looks up.
    for (auto &entry : cachesOfStemmer) {
        TokenCaches &c = *entry.second;
        c.columnsComplete = c.words.isComplete();
        c.columns = TokenCache();
        c.words.forEach([&](const char *token, int length, int word) {
            if (columnOfWord[word] != -1)
                c.columns.add(token, length, columnOfWord[word]);
        });
    }
    return kept;
}
