#include "correctspelling/HashedSlots.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Filed = std::vector<std::pair<int, std::uint64_t>>;

std::vector<int> lookUp(const HashedSlots &table, std::uint64_t hash)
{
    std::vector<int> slots;
    table.forEachSlot(hash, [&slots](int slot) { slots.push_back(slot); });
    return slots;
}

// Hashes that share a bucket but not the bits below it, that share those bits but not a bucket,
// filed more than once and under one slot more than once, at sizes around the buckets'.
TEST(HashedSlots, HandsOutTheSlotsOfEachHashInTheOrderFiled)
{
    std::mt19937_64 rng(5);
    for (int size : {1, 2, 3, 4, 5, 8, 9, 1000, 5000}) {
        SCOPED_TRACE(size);
        std::vector<std::uint64_t> hashes;
        Filed filed;
        for (int k = 0; k < size; ++k) {
            std::uint64_t hash = rng();
            switch (k % 4) {
            case 1: // the previous hash's bucket (its top 16 bits at most), the next bits other
                hash = (hashes.back() & ~(~std::uint64_t(0) >> 16)) | (hash >> 16);
                break;
            case 2: // the previous hash's bits below the top one, another bucket
                hash = hashes.back() ^ (std::uint64_t(1) << 63);
                break;
            case 3: // a hash filed before, under another slot or the same
                hash = hashes[size_t(rng() % hashes.size())];
                break;
            }
            hashes.push_back(hash);
            filed.push_back({int(rng() % 7), hash});
        }
        HashedSlots table;
        ASSERT_TRUE(table.build(7, static_cast<long long>(filed.size()), [&filed](auto &&file) {
            for (const auto &[slot, hash] : filed)
                file(slot, hash);
        }));
        for (std::uint64_t hash : hashes) {
            std::vector<int> expected;
            for (const auto &[slot, filedHash] : filed)
                if (filedHash == hash)
                    expected.push_back(slot);
            EXPECT_EQ(lookUp(table, hash), expected);
        }
        EXPECT_TRUE(lookUp(table, rng()).empty());
    }
}

// Empty, or refused when an int cannot count the entries: then nothing is filed.
TEST(HashedSlots, AnEmptyTableHandsOutNothing)
{
    HashedSlots table;
    EXPECT_TRUE(lookUp(table, 42).empty());
    ASSERT_TRUE(table.build(4, 1, [](auto &&file) { file(3, 42); }));
    ASSERT_EQ(lookUp(table, 42), std::vector<int>{3});
    ASSERT_TRUE(table.build(4, 0, [](auto &&) {}));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(lookUp(table, 42).empty());
    table.prefetchBucket(42);
    table.prefetchEntries(42);
    bool called = false;
    EXPECT_FALSE(table.build(4, INT_MAX, [&called](auto &&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(table.empty());
}

// The buckets after the last filed hash's start at the end of the entries. Asking for them takes
// no element (the sanitizers' build checks every index that a container is given).
TEST(HashedSlots, BucketsPastTheLastEntryAreAskedForWithoutAnElement)
{
    // Two entries take two buckets, by the top bit: both hashes lie in the first.
    const std::uint64_t first = std::uint64_t(1) << 60, second = std::uint64_t(1) << 61;
    HashedSlots table;
    ASSERT_TRUE(table.build(2, 2, [&](auto &&file) {
        file(0, first);
        file(1, second);
    }));
    const std::uint64_t lastBucket = ~std::uint64_t(0);
    ASSERT_EQ(table.bucketSize(lastBucket), 0);
    table.prefetchBucket(lastBucket);
    table.prefetchEntries(lastBucket);
    EXPECT_TRUE(lookUp(table, lastBucket).empty());
    EXPECT_EQ(lookUp(table, second), std::vector<int>{1});
}

} // namespace
