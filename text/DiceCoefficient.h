#pragma once

#include <QAtomicInteger>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// Work memory of the Dice coefficient: one heap block that holds the pair keys of both strings
// and the sort's scratch space. It grows to the longest string seen and never shrinks; nothing in
// it carries over from one call to the next. One workspace serves one call at a time.
//
// `ref` counts the shared handles of a workspace held by a script object; a workspace owned by
// value leaves it at 0.
struct DiceWorkspace
{
    QAtomicInteger<quint32> ref{0};

    // 4 x `capacity` entries: the keys of the first string, those of the second, then 2 x
    // `capacity` entries of scratch space for the sort.
    std::unique_ptr<quint32[]> block;
    int capacity = 0;

    quint32 *bigramsA() const { return block.get(); }
    quint32 *bigramsB() const { return block.get() + capacity; }
    quint32 *sortScratch() const { return block.get() + 2 * capacity; }
};

// Makes the block hold strings of `length` units. False when it cannot be allocated; the
// workspace then keeps its old block.
bool reserveDiceWorkspace(DiceWorkspace &ws, int length);

// The key of a pair of adjacent units: the second unit in the high 16 bits, the first in the low.
inline quint32 bigramKey(char16_t first, char16_t second)
{
    return quint32(second) << 16 | quint32(first);
}

// Writes the keys of the pairs of adjacent units of `units` into `out` (room for `length` keys)
// and returns their number, in no particular order. A pair that starts with a blank, tab, carriage
// return or line feed is left out, and so is the pair that ends in that unit.
int extractBigrams(int length, const char16_t *units, quint32 *out);

// Twice the number of pairs of adjacent units that `a` and `b` share (as multisets) over the
// number of pairs of both: 1 for equal strings, whatever their length, and 0 when one side has no
// pair. Nothing when the block cannot grow to the longer string; the workspace is then unchanged.
std::optional<double> diceCoefficient(DiceWorkspace &ws, QStringView a, QStringView b);
