/*
 * Exercises a store that keeps one copy of each distinct string and numbers the strings from zero
 * in the order they first arrive. An insert answers Added for a new string, the existing number
 * for a known one, or a code for a refusal. Later tests choose chunk size, byte limit and
 * allocator so that room runs out at a known moment, then check that a refused string leaves no
 * trace. The allocation tests share one global budget, which each sets before building its store.
 */
#include "StringVectorRBT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(StringVectorRBT, NumbersStringsInFirstInsertionOrder)
{
    StringVectorRBT store(1000, -1, 0);
    EXPECT_EQ(store.find("a"), -1);
    EXPECT_EQ(store.insert("a"), StringVectorRBT::Added);
    EXPECT_EQ(store.insert("b"), StringVectorRBT::Added);
    // A repeat answers with the number of the first copy, 0 here, so Added must be a value that no
    // index can take.
    EXPECT_EQ(store.insert("a"), 0);
    EXPECT_EQ(store.insert(""), StringVectorRBT::Added);
    EXPECT_EQ(store.insert(""), 2);
    EXPECT_EQ(store.count(), 3);
    EXPECT_STREQ(store.getString(1), "b");
    EXPECT_STREQ(store.getString(2), "");

    // Word takes 3, after a, b and the empty string; neither another case nor a bare prefix may
    // match it.
    EXPECT_EQ(store.insert("Word"), StringVectorRBT::Added);
    EXPECT_EQ(store.find("word"), -1);
    EXPECT_EQ(store.find("Word"), 3);
    EXPECT_EQ(store.find("Wor"), -1);
}

TEST(StringVectorRBT, LengthFormTerminatesInPlaceAndRestores)
{
    StringVectorRBT store(1000, -1, 0);
    // The text must be a writable array: the length form puts a terminator at text[3], over the
    // hyphen, and has to put the hyphen back.
    char text[] = "new-york";
    EXPECT_EQ(store.insert(text, 3), StringVectorRBT::Added);
    EXPECT_STREQ(text, "new-york");
    EXPECT_EQ(store.find("new"), 0);
    EXPECT_EQ(store.insert(text + 4, 4), StringVectorRBT::Added);
    EXPECT_EQ(store.insert(text, 3), 0);
    EXPECT_STREQ(store.getString(1), "york");
}

std::string randomString(std::mt19937 &rng, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    // A small alphabet gives many shared prefixes and repeats; high bytes check unsigned order.
    static const char alphabet[] = {'a', 'b', 'c', 'z', '\x7f', '\x80', '\xe9', '\xff'};
    std::uniform_int_distribution<int> letter(0, sizeof alphabet - 1);
    // No letter of the alphabet is a zero byte, so c_str() carries the whole string.
    std::string s(length(rng), ' ');
    for (char &c : s)
        c = alphabet[letter(rng)];
    return s;
}

// The store against std::map on random strings, with chunks small enough that many strings
// start a new chunk and some need one of their own.
TEST(StringVectorRBT, AgreesWithMapOnRandomStrings)
{
    for (int chunkSize : {64, 300, 1000}) {
        SCOPED_TRACE(chunkSize);
        std::mt19937 rng(chunkSize);
        StringVectorRBT store(chunkSize, -1, 0);
        std::map<std::string, int> oracle;
        std::vector<std::string> byIndex;
        for (int n = 0; n < 20000; ++n) {
            // Every hundredth string may reach 400 characters, more than a chunk of 64 or 300
            // bytes holds; the others have at most six, so repeats are frequent.
            const std::string s = randomString(rng, n % 100 == 0 ? 400 : 6);
            const auto known = oracle.find(s);
            const int result = store.insert(s.c_str());
            if (known == oracle.end()) {
                ASSERT_EQ(result, StringVectorRBT::Added) << s;
                oracle.emplace(s, int(byIndex.size()));
                byIndex.push_back(s);
            } else {
                ASSERT_EQ(result, known->second) << s;
            }
        }
        ASSERT_EQ(store.count(), int(byIndex.size()));
        EXPECT_TRUE(store.isBalanced());
        for (const auto &[s, index] : oracle)
            ASSERT_EQ(store.find(s.c_str()), index);
        for (int i = 0; i < store.count(); ++i)
            ASSERT_EQ(store.getString(i), byIndex[i]);
        // Alternating low and high indexes leave the remembered chunk behind.
        for (int i = 0; i < store.count() / 2; i += 7) {
            const int high = store.count() - 1 - i;
            ASSERT_EQ(store.getString(high), byIndex[high]);
            ASSERT_EQ(store.getString(i), byIndex[i]);
        }
        for (int n = 0; n < 2000; ++n) {
            // Up to eight characters, so that the lookups mix stored strings with ones that were
            // never inserted.
            const std::string s = randomString(rng, 8);
            const auto known = oracle.find(s);
            ASSERT_EQ(store.find(s.c_str()), known == oracle.end() ? -1 : known->second);
        }
    }
}

TEST(StringVectorRBT, LimitRefusesNewChunksButKeepsFillingTheLastOne)
{
    StringVectorRBT store(200, 200, 0);
    const std::string big(100, 'x');
    EXPECT_EQ(store.insert(big.c_str()), StringVectorRBT::Added);
    // The 41 bytes needed here no longer fit beside the first string, and a second chunk would
    // pass the limit. The shorter ab still fits and takes number 1, so the refusal used up no
    // number.
    EXPECT_EQ(store.insert(std::string(40, 'y').c_str()), StringVectorRBT::OverLimit);
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.insert("ab"), StringVectorRBT::Added);
    EXPECT_EQ(store.getString(1), std::string("ab"));
    EXPECT_EQ(store.bytesAllocated(), 200);

    // Refused as the very first string: the store stays empty and usable.
    StringVectorRBT first(100, 100, 0);
    EXPECT_EQ(first.insert(std::string(100, 'z').c_str()), StringVectorRBT::OverLimit);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(first.find(""), -1);
    EXPECT_EQ(first.insert("ok"), StringVectorRBT::Added);
    EXPECT_EQ(first.find("ok"), 0);
}

TEST(StringVectorRBT, StringLongerThanAChunkGetsAChunkThatHoldsIt)
{
    StringVectorRBT store(64, -1, 0);
    const std::string phrase(1000, 'p');
    EXPECT_EQ(store.insert("a"), StringVectorRBT::Added);
    EXPECT_EQ(store.insert(phrase.c_str()), StringVectorRBT::Added);
    EXPECT_EQ(store.insert("b"), StringVectorRBT::Added);
    EXPECT_EQ(store.getString(1), phrase);
    EXPECT_EQ(store.find(phrase.c_str()), 1);
    EXPECT_STREQ(store.getString(2), "b");
    EXPECT_GE(store.bytesAllocated(), 64 + 1000);
}

// Calls that failingAllocator will still serve. The value outlives a test, and the store's
// constructor already asks for a chunk, so it must be set before the store is built.
int allocationsLeft = INT_MAX;

void *failingAllocator(std::size_t size)
{
    if (allocationsLeft <= 0)
        return nullptr;
    --allocationsLeft;
    return std::malloc(size);
}

TEST(StringVectorRBT, FailedChunkAllocationIsReportedApartFromAdded)
{
    allocationsLeft = 1;
    StringVectorRBT store(100, -1, 0, failingAllocator);
    int added = 0;
    int result;
    testing::internal::CaptureStderr();
    // The count of strings added is also the next string, so none repeats and the loop ends only
    // on a refusal.
    while ((result = store.insert(std::to_string(added).c_str())) == StringVectorRBT::Added)
        ++added;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, StringVectorRBT::OutOfMemory);
    EXPECT_EQ(message, "No more memory for StringVectorRBT!\n");
    EXPECT_GT(added, 0);
    EXPECT_EQ(store.count(), added);
    EXPECT_EQ(store.find(std::to_string(added).c_str()), -1);

    allocationsLeft = INT_MAX;
    // The refused string is offered again and gets the number it would have had.
    EXPECT_EQ(store.insert(std::to_string(added).c_str()), StringVectorRBT::Added);
    EXPECT_EQ(store.find(std::to_string(added).c_str()), added);
    EXPECT_TRUE(store.isBalanced());
}

TEST(StringVectorRBT, FailedFirstChunkLeavesAnEmptyUsableStore)
{
    allocationsLeft = 0;
    testing::internal::CaptureStderr();
    StringVectorRBT store(100, -1, 0, failingAllocator);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No more memory for stringVector!\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.insert("a"), StringVectorRBT::OutOfMemory);
    // Fetching the text ends the capture, which would otherwise go on swallowing stderr.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.find("a"), -1);
    allocationsLeft = INT_MAX;
    EXPECT_EQ(store.insert("a"), StringVectorRBT::Added);
    EXPECT_STREQ(store.getString(0), "a");
}

TEST(StringVectorRBT, ClearEmptiesTheStore)
{
    StringVectorRBT store(64, -1, 0);
    // The strings 0 to 49 take 10 * 2 + 40 * 3 = 140 bytes with their terminators, so clear has
    // several 64-byte chunks to release.
    for (int i = 0; i < 50; ++i)
        store.insert(std::to_string(i).c_str());
    store.clear();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.bytesAllocated(), 0);
    EXPECT_EQ(store.find("7"), -1);
    // Numbering starts over: this string held number 7 before clear and gets 0 now.
    EXPECT_EQ(store.insert("7"), StringVectorRBT::Added);
    EXPECT_EQ(store.find("7"), 0);
}

} // namespace
