/*
 * Scores how alike two strings are by the adjacent pairs of units they share. The pairs of each
 * string become integer keys in its own part of the workspace block; both runs are sorted, and one
 * walk over the two counts the equal keys. The block must be grown before the part pointers are
 * taken, because growth replaces it and moves the parts.
 */
#include "DiceCoefficient.h"

#include <pelquora/Utilities.h>

#include <algorithm>
#include <new>

namespace {

bool isPairBreak(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

void sortKeys(const DiceWorkspace &ws, quint32 *keys, int count)
{
    quint32 *scratch = ws.sortScratch();
    int scratchSize = 2 * ws.capacity;
    sortUIntNoAllocation(keys, 0, count, &scratch, &scratchSize);
}

} // namespace

bool reserveDiceWorkspace(DiceWorkspace &ws, int length)
{
    if (length <= ws.capacity)
        return true;
    // The old keys are not copied, since each call writes its own.
    std::unique_ptr<quint32[]> grown(new (std::nothrow) quint32[4 * size_t(length)]);
    if (!grown)
        return false;
    ws.block = std::move(grown);
    ws.capacity = length;
    return true;
}

int extractBigrams(int length, const char16_t *units, quint32 *out)
{
    int count = 0;
    for (int i = length - 2; i >= 0;) {
        if (isPairBreak(units[i])) {
            // Skips the pair before as well, which would end in this blank: "ab cd" gives only
            // "cd" and "ab".
            i -= 2;
            continue;
        }
        out[count++] = bigramKey(units[i], units[i + 1]);
        --i;
    }
    return count;
}

std::optional<double> diceCoefficient(DiceWorkspace &ws, QStringView a, QStringView b)
{
    // Comes before the length test so that equal strings too short for a pair still give 1.
    if (a.compare(b) == 0)
        return 1.0;
    const int n = int(std::max(a.size(), b.size()));
    if (n < 2)
        return 0.0;
    if (!reserveDiceWorkspace(ws, n))
        return std::nullopt;

    quint32 *keysA = ws.bigramsA();
    quint32 *keysB = ws.bigramsB();
    const int nA = extractBigrams(int(a.size()), a.utf16(), keysA);
    sortKeys(ws, keysA, nA);
    const int nB = extractBigrams(int(b.size()), b.utf16(), keysB);
    sortKeys(ws, keysB, nB);
    if (nA == 0 || nB == 0)
        return 0.0;

    // A match uses up one key on each side, so repeats count as often as both sides have them.
    // "night" and "nacht" share only "ht": 2 * 1 / (4 + 4) = 0.25.
    int common = 0;
    for (int i = 0, j = 0; i < nA && j < nB;) {
        if (keysA[i] == keysB[j]) {
            ++common;
            ++i;
            ++j;
        } else if (keysA[i] < keysB[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return 2.0 * common / (nA + nB);
}
