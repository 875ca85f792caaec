// encode() allocates nothing once its keys have grown. Every allocation of this program is
// counted.

#include "Metaphone3.h"

#include "allocation_counter.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace {

TEST(Metaphone3Allocations, NoneOnceTheKeysHaveGrown)
{
    // The fixed seed gives the same 2000 words on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    std::vector<QString> words;
    for (const char *word : {"SCHWARZENEGGER", "ARCHITECT", "MACHIAVELLI", "TSCHAIKOWSKI",
                             "WITTGENSTEIN", "BLESSEDNESS", "OFTEN", "A", ""})
        words.push_back(QLatin1String(word));
    for (int i = 0; i < 2000; ++i) {
        QString word;
        // n is drawn once, from 1 to 15, as the upper bound is excluded.
        for (int n = rng.bounded(1, 16); n > 0; --n)
            word += QChar(u'A' + rng.bounded(26));
        words.push_back(word);
    }
    for (int mode = 0; mode < 4; ++mode) {
        // A new encoder for each mode starts with ungrown keys.
        Metaphone3 m;
        m.encodeVowels = mode & 1;
        m.encodeExact = mode & 2;
        m.maxKeyLength = 12;
        const auto encodeAll = [&] {
            for (const QString &word : words) {
                m.word = word;
                m.length = word.size();
                m.encode();
            }
        };
        // This first pass may allocate while the keys grow; the second sees the same words, so
        // nothing longer can turn up and excuse an allocation.
        encodeAll();
        const long long before = allocationCount();
        encodeAll();
        EXPECT_EQ(allocationCount() - before, 0) << "mode " << mode;
    }
}

} // namespace
