#include "JaroWinkler.h"

#include <algorithm>

namespace {

using Word = std::uint64_t;

// The bits of word `w` that stand for positions `first` to `last`.
Word rangeInWord(int w, int first, int last)
{
    const int low = std::max(first - 64 * w, 0);
    const int high = std::min(last - 64 * w, 63);
    return (~Word(0) << low) & (~Word(0) >> (63 - high));
}

// Collects into `out` the units of `s1` that find an equal, untaken unit of `s2` within `window`
// places of their own, taking the first such place, and returns how many did. `positions` holds
// the positions of `s2`; a taken place is struck from `free` and matches nothing after.
int jaroMatches(const UnitPositions &positions, QStringView s1, int l2, int window, char16_t *out)
{
    Word free[UnitPositions::words];
    std::fill_n(free, UnitPositions::words, ~Word(0));
    int count = 0;
    for (int i = 0, l1 = int(s1.size()); i < l1; ++i) {
        const int first = std::max(0, i - window);
        const int last = std::min(i + window, l2 - 1);
        if (first > last)
            continue;
        const char16_t unit = s1[i].unicode();
        const Word *places = positions.of(unit);
        for (int w = first / 64; w <= last / 64; ++w) {
            const Word open = places[w] & free[w] & rangeInWord(w, first, last);
            if (open) {
                free[w] ^= open & (~open + 1); // strikes the lowest open place
                out[count++] = unit;
                break;
            }
        }
    }
    return count;
}

// The same for an `s2` of at most 64 units, whose places fit in one word.
int jaroMatchesInOneWord(const UnitPositions &positions, QStringView s1, int l2, int window,
                         char16_t *out)
{
    Word free = ~Word(0) >> (64 - l2);
    int count = 0;
    for (int i = 0, l1 = int(s1.size()); i < l1; ++i) {
        const int first = i - window;
        if (first >= l2)
            break;
        const Word reach = first <= 0 ? free : free & (~Word(0) << first);
        const int last = i + window;
        const char16_t unit = s1[i].unicode();
        const Word open =
            positions.of(unit)[0] & (last >= 63 ? reach : reach & ((Word(2) << last) - 1));
        if (open) {
            free ^= open & (~open + 1);
            out[count++] = unit;
        }
    }
    return count;
}

int matchesIn(UnitPositions &positions, QStringView s1, QStringView s2, int window, char16_t *out)
{
    positions.fill(s2);
    const int l2 = int(s2.size());
    const int count = l2 <= 64 ? jaroMatchesInOneWord(positions, s1, l2, window, out)
                               : jaroMatches(positions, s1, l2, window, out);
    positions.clear(s2);
    return count;
}

} // namespace

double jaroWinklerSimilarity(JaroWinklerWorkspace &ws, QStringView a, QStringView b)
{
    a = a.left(JaroWinklerWorkspace::maxLength);
    b = b.left(JaroWinklerWorkspace::maxLength);
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    const int la = int(a.size());
    const int lb = int(b.size());
    const int window = std::max(0, std::max(la, lb) / 2 - 1);

    const int m1 = matchesIn(ws.positions, a, b, window, ws.matchesA);
    if (m1 == 0)
        return 0.0;
    const int m2 = matchesIn(ws.positions, b, a, window, ws.matchesB);
    if (m2 == 0)
        return 0.0;

    int transposed = 0;
    for (int k = 0, n = std::min(m1, m2); k < n; ++k)
        transposed += ws.matchesA[k] != ws.matchesB[k];
    const int half = transposed / 2;
    const double jaro =
        (double(m2) / double(lb) + double(m1) / double(la) + double(m1 - half) / double(m1)) / 3.0;

    int prefix = 0;
    for (int n = std::min({la, lb, 4}); prefix < n && a[prefix] == b[prefix];)
        ++prefix;
    return jaro + prefix * 0.1 * (1 - jaro);
}
