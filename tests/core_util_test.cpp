// The core's small services: sorts, punctuation, cells and the row's accessors.

#include <pelquora/Cells.h>
#include <pelquora/OneRow.h>
#include <pelquora/RowBuffer.h>
#include <pelquora/Utilities.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

TEST(SortTest, SortIntVoidStarIsStable)
{
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 31, 32, 33, 100, 1000, 5000}) {
        std::vector<int> keys(n);
        std::vector<void *> items(n);
        std::vector<std::pair<int, std::intptr_t>> expected(n);
        for (int i = 0; i < n; ++i) {
            // Keys run from -2 to 2, so negative ones are covered and, with 5000 items, about 1000
            // share each key.
            keys[i] = int(random() % 5) - 2; // many ties
            // The pointer only carries the item's first index and is never followed; among equal
            // keys the indices must still rise.
            items[i] = reinterpret_cast<void *>(std::intptr_t(i));
            expected[i] = {keys[i], i};
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](auto &a, auto &b) { return a.first < b.first; });
        sortIntVoidStar(keys.data(), items.data(), 0, n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(keys[i], expected[i].first);
            ASSERT_EQ(reinterpret_cast<std::intptr_t>(items[i]), expected[i].second)
                << n << " " << i;
        }
    }
}

TEST(SortTest, SortUIntNoAllocationSortsWithOrWithoutRoom)
{
    std::mt19937 random(11);
    for (int n : {0, 1, 5, 33, 1000}) {
        // About a third of the keys are the largest uint32_t, which a sort must not confuse with
        // an end mark.
        std::vector<uint32_t> keys(n);
        for (auto &k : keys)
            k = random() % 3 ? random() : 0xFFFFFFFFu;
        std::vector<uint32_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        for (int room : {0, n, 2 * n}) {
            std::vector<uint32_t> copy = keys;
            // At least one element, so that the scratch pointer is valid even when the room is 0.
            std::vector<uint32_t> scratch(std::max(room, 1));
            uint32_t *s = scratch.data();
            // Pointer and room are passed by address; both are local copies, so a change made by
            // the call cannot disturb the vector or the next pass.
            sortUIntNoAllocation(copy.data(), 0, n, &s, &room);
            EXPECT_EQ(copy, expected) << n << " " << room;
        }
    }
}

TEST(TextTest, RemovePonctuationDropsPunctuationOnly)
{
    // Marks are removed without a blank in their place, so "«Sí»—dijo" becomes "Sídijo". $ and +
    // are symbols, not punctuation, and stay.
    EXPECT_EQ(removePonctuation(QStringLiteral("¿Qué? «Sí»—dijo, l'été! $5+3 #1 (ok) \U0001F600")),
              QStringLiteral("Qué Sídijo lété $5+3 1 ok \U0001F600"));
    // This mark takes two UTF-16 units, so it is recognised only when the pair is read as one
    // character.
    EXPECT_EQ(removePonctuation(QStringLiteral("\U00010100x")),
              QStringLiteral("x")); // Aegean word separator
}

TEST(CellTest, NumbersAsTextCells)
{
    RowBuffer buffer;
    OneRow row;
    row.setColName(QVector<QString>{"i", "d", "t"});
    row.setMetaType(0, MetaInfo(48, -1));
    row.setMetaType(1, MetaInfo(48, -1));
    // Written as a subtraction because 9223372036854775808 does not fit a long long before the
    // minus applies.
    row.setCol(0, bytesFromInt64(buffer, -9223372036854775807LL - 1));
    row.setCol(1, bytesFromDouble(buffer, 2.0 / 3.0, 6));
    row.setCol(2, bytesFromQString(buffer, QStringLiteral(" 42 ")));
    QString scratch;
    EXPECT_EQ(row.col(0, scratch), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(row.col(1, scratch), QStringLiteral("0.666667"));
    bool ok = false;
    // The number is read back from its six-decimal text, so it is 0.666667 and no longer 2/3.
    EXPECT_DOUBLE_EQ(row.colAsDouble(1, &ok), 0.666667);
    EXPECT_TRUE(ok);
    EXPECT_EQ(row.colAsDouble(2, &ok), 42.0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(row.getIndexOfColumn(QStringLiteral("d")), 1);
    EXPECT_EQ(row.getIndexOfColumn(QStringLiteral("absent")), -1);
}

TEST(CellTest, RowBufferKeepsEveryBlockUntilReset)
{
    // The blocks add up to 19900 bytes, so the buffer must grow while the earlier blocks stay
    // where they are.
    RowBuffer buffer(16);
    std::vector<char *> blocks;
    for (int i = 1; i < 200; ++i) {
        char *p = buffer.alloc(std::size_t(i));
        ASSERT_NE(p, nullptr);
        // Holds after blocks of odd size too, so each size must be rounded up.
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        std::memset(p, i, std::size_t(i));
        blocks.push_back(p);
    }
    // Checks the last byte of each block, which a later block overlapping its end would have
    // overwritten.
    for (int i = 1; i < 200; ++i)
        ASSERT_EQ(blocks[i - 1][i - 1], char(i));
    buffer.reset();
    EXPECT_NE(buffer.alloc(1000), nullptr);
}

} // namespace
