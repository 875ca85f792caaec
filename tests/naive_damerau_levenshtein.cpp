#include "naive_similarity.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace naive {

// The whole table of the optimal-string-alignment distance: d(i, j) is the distance of the first
// i units of a and the first j units of b.
int damerauLevenshteinDistance(QStringView a, QStringView b, int max)
{
    // What the measure defines besides the distance: the strings count by their first 256
    // units, and lengths that differ by max or more give max.
    a = a.left(256);
    b = b.left(256);
    const int la = int(a.size());
    const int lb = int(b.size());
    if (std::abs(la - lb) >= max)
        return max;

    std::vector<int> table(std::size_t(la + 1) * std::size_t(lb + 1));
    const auto d = [&](int i, int j) -> int & { return table[std::size_t(i) * (lb + 1) + j]; };
    for (int i = 0; i <= la; ++i)
        d(i, 0) = i;
    for (int j = 0; j <= lb; ++j)
        d(0, j) = j;
    for (int i = 1; i <= la; ++i) {
        for (int j = 1; j <= lb; ++j) {
            const int substitution = a[i - 1] == b[j - 1] ? 0 : 1;
            d(i, j) = std::min({d(i - 1, j) + 1, d(i, j - 1) + 1, d(i - 1, j - 1) + substitution});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d(i, j) = std::min(d(i, j), d(i - 2, j - 2) + 1);
        }
    }
    return d(la, lb);
}

double damerauLevenshteinSimilarity(QStringView a, QStringView b)
{
    const int longer = int(std::max(a.size(), b.size()));
    const int m = std::clamp(int(longer * 0.5), 4, 12);
    const int d = damerauLevenshteinDistance(a, b, m);
    return 1.0 - double(std::min(d, m)) / double(m);
}

} // namespace naive
