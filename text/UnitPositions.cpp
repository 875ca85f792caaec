/*
 * Records at which positions each unit of a string occurs, and wipes the record afterwards. fill()
 * sets the bits, finding slots for units from 256 up through slotFor(); lookUp() follows the same
 * probe path to read them; clear() must run before the next fill().
 */
#include "UnitPositions.h"

#include <algorithm>

namespace {
const std::uint64_t nowhere[UnitPositions::words] = {};
}

const std::uint64_t *UnitPositions::lookUp(char16_t unit) const
{
    for (int slot = firstSlot(unit);; slot = (slot + 1) & (slotCount - 1)) {
        if (slotUnit[slot] == unit)
            return slotBits[slot];
        if (slotUnit[slot] == 0)
            return nowhere;
    }
}

std::uint64_t *UnitPositions::slotFor(char16_t unit)
{
    int slot = firstSlot(unit);
    // At most 256 of the 512 slots are ever taken, so the probe always reaches the unit or a free
    // slot.
    while (slotUnit[slot] != 0 && slotUnit[slot] != unit)
        slot = (slot + 1) & (slotCount - 1);
    if (slotUnit[slot] == 0) {
        slotUnit[slot] = unit;
        takenSlots[takenCount++] = std::uint16_t(slot);
    }
    return slotBits[slot];
}

void UnitPositions::fill(QStringView text)
{
    const char16_t *units = text.utf16();
    for (int p = 0, n = int(text.size()); p < n; ++p) {
        const char16_t unit = units[p];
        std::uint64_t *bits = unit < directUnits ? direct[unit] : slotFor(unit);
        // Position 70, for example, sets bit 6 of word 1.
        bits[p / 64] |= std::uint64_t(1) << (p % 64);
    }
}

void UnitPositions::clear(QStringView text)
{
    const char16_t *units = text.utf16();
    for (int p = 0, n = int(text.size()); p < n; ++p) {
        if (units[p] < directUnits)
            std::fill_n(direct[units[p]], words, 0);
    }
    // The direct rows are found through the text, the slots through takenSlots, which spares a
    // scan of all 512.
    for (int k = 0; k < takenCount; ++k) {
        slotUnit[takenSlots[k]] = 0;
        std::fill_n(slotBits[takenSlots[k]], words, 0);
    }
    takenCount = 0;
}
