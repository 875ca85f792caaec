#include "DamerauLevenshtein.h"

#include <algorithm>
#include <cstdlib>

// The distance table is computed a column at a time, one column per unit of `b`, with the
// vertical differences of a column held as bits over the positions of `a`: VP where the value
// rises by one from the row above, VN where it falls by one. D0 marks the cells equal to their
// upper left neighbour, which covers equal units, the flat steps that spread from above and from
// the left, and adjacent transpositions: the cell (i, j) takes the value of (i - 2, j - 2) plus one
// when a[i - 1] equals b[j] and a[i] equals b[j - 1], which improves on the diagonal only where
// the cell (i - 1, j - 1) was not itself equal to its upper left neighbour. The bottom cell of
// the column follows from the horizontal differences of the last row.

namespace {

using Word = std::uint64_t;

int oneWordDistance(const UnitPositions &positions, int la, QStringView b)
{
    const Word last = Word(1) << (la - 1);
    Word vp = ~Word(0);
    Word vn = 0;
    Word d0 = 0;
    Word previousMatch = 0;
    int distance = la;
    for (const QChar unit : b) {
        const Word match = positions.of(unit.unicode())[0];
        const Word transposed = ((~d0 & match) << 1) & previousMatch;
        d0 = (((match & vp) + vp) ^ vp) | match | vn | transposed;
        Word hp = vn | ~(d0 | vp);
        Word hn = d0 & vp;
        if (hp & last)
            ++distance;
        else if (hn & last)
            --distance;
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = d0 & hp;
        previousMatch = match;
    }
    return distance;
}

// The same over up to four words, each carrying into the next: the sum, and the shifts of the
// transposition and of the horizontal differences.
int blockDistance(const UnitPositions &positions, int la, QStringView b)
{
    constexpr int maxWords = UnitPositions::words;
    const int words = (la + 63) / 64;
    const Word last = Word(1) << ((la - 1) % 64);
    Word vp[maxWords];
    Word vn[maxWords] = {};
    Word d0[maxWords] = {};
    Word previousMatch[maxWords] = {};
    std::fill_n(vp, maxWords, ~Word(0));
    int distance = la;
    for (const QChar unit : b) {
        const Word *match = positions.of(unit.unicode());
        Word sumCarry = 0;
        Word transposedCarry = 0;
        Word hpCarry = 1;
        Word hnCarry = 0;
        for (int w = 0; w < words; ++w) {
            const Word m = match[w];
            const Word reach = ~d0[w] & m;
            const Word transposed = ((reach << 1) | transposedCarry) & previousMatch[w];
            transposedCarry = reach >> 63;

            const Word addend = m & vp[w];
            const Word partial = addend + vp[w];
            const Word sum = partial + sumCarry;
            sumCarry = Word(partial < addend) | Word(sum < partial);

            const Word d = (sum ^ vp[w]) | m | vn[w] | transposed;
            Word hp = vn[w] | ~(d | vp[w]);
            Word hn = d & vp[w];
            if (w == words - 1) {
                if (hp & last)
                    ++distance;
                else if (hn & last)
                    --distance;
            }
            const Word hpOut = hp >> 63;
            const Word hnOut = hn >> 63;
            hp = (hp << 1) | hpCarry;
            hn = (hn << 1) | hnCarry;
            hpCarry = hpOut;
            hnCarry = hnOut;
            vp[w] = hn | ~(d | hp);
            vn[w] = d & hp;
            d0[w] = d;
            previousMatch[w] = m;
        }
    }
    return distance;
}

} // namespace

int damerauLevenshteinDistance(DamerauLevenWorkspace &ws, QStringView a, QStringView b, int max)
{
    a = a.left(DamerauLevenWorkspace::maxLength);
    b = b.left(DamerauLevenWorkspace::maxLength);
    const int la = int(a.size());
    const int lb = int(b.size());
    if (std::abs(la - lb) >= max)
        return max;
    if (la == 0)
        return std::min(lb, max);
    if (lb == 0)
        return std::min(la, max);

    ws.positions.fill(a);
    const int distance =
        la <= 64 ? oneWordDistance(ws.positions, la, b) : blockDistance(ws.positions, la, b);
    ws.positions.clear(a);
    return distance;
}

double damerauLevenshteinSimilarity(DamerauLevenWorkspace &ws, QStringView a, QStringView b)
{
    const int longer = int(std::max(a.size(), b.size()));
    const int m = std::clamp(int(longer * 0.5), 4, 12);
    const int d = damerauLevenshteinDistance(ws, a, b, m);
    return 1.0 - double(std::min(d, m)) / double(m);
}
