#pragma once

#include <QStringView>

#include <cstdint>

// The positions of each unit of one string of at most `maxLength` UTF-16 units, one bit per
// position in `words` 64-bit words: bit p of word w stands for position 64 w + p. Units below 256
// are found directly, the others by open addressing. Filling and clearing touch only the units of
// the string, so one table serves string after string without allocating.
class UnitPositions
{
public:
    static constexpr int maxLength = 256;
    static constexpr int words = maxLength / 64;

    // Records the positions of `text`, at most `maxLength` units, in the empty table.
    void fill(QStringView text);
    // Empties the table; `text` is the string it was filled with.
    void clear(QStringView text);

    // The `words` words of the positions of `unit`, all zero for a unit not in the string.
    const std::uint64_t *of(char16_t unit) const
    {
        return unit < directUnits ? direct[unit] : lookUp(unit);
    }

private:
    static constexpr int directUnits = 256;
    // A power of two, twice the longest string, so that probe runs stay short.
    static constexpr int slotCount = 2 * maxLength;

    static int firstSlot(char16_t unit) { return (unit * 40503u >> 5) & (slotCount - 1); }
    const std::uint64_t *lookUp(char16_t unit) const;
    std::uint64_t *slotFor(char16_t unit);

    std::uint64_t direct[directUnits][words] = {};
    // The unit of each slot; 0, which is never looked up here, marks a free slot.
    char16_t slotUnit[slotCount] = {};
    std::uint64_t slotBits[slotCount][words] = {};
    // The slots taken since the last clearing.
    std::uint16_t takenSlots[maxLength];
    int takenCount = 0;
};
