#include "naive_similarity.h"

#include <algorithm>
#include <cstdlib>

namespace naive {

int damerauLevenshteinDistance(QStringView a, QStringView b, int max)
{
    a = a.left(256);
    b = b.left(256);
    const int la = int(a.size());
    const int lb = int(b.size());
    if (std::abs(la - lb) >= max)
        return max;
    if (la == 0)
        return std::min(lb, max);
    if (lb == 0)
        return std::min(la, max);

    // Three rolling rows of the table, one entry per unit of b plus one.
    int rows[3][257];
    int *r0 = rows[0];
    int *r1 = rows[1];
    int *r2 = rows[2];
    for (int j = 0; j <= lb; ++j)
        r1[j] = j;
    for (int i = 1; i <= la; ++i) {
        r2[0] = r1[0] + 1;
        for (int j = 1; j <= lb; ++j) {
            if (b[j - 1] == a[i - 1]) {
                r2[j] = r1[j - 1];
                continue;
            }
            r2[j] = std::min({r1[j], r2[j - 1], r1[j - 1]}) + 1;
            if (i > 1 && j > 1 && b[j - 2] == a[i - 1] && b[j - 1] == a[i - 2])
                r2[j] = std::min(r2[j], r0[j - 2] + 1);
        }
        int *reused = r0;
        r0 = r1;
        r1 = r2;
        r2 = reused;
    }
    return r1[lb];
}

double damerauLevenshteinSimilarity(QStringView a, QStringView b)
{
    const int longer = int(std::max(a.size(), b.size()));
    const int m = std::clamp(int(longer * 0.5), 4, 12);
    const int d = damerauLevenshteinDistance(a, b, m);
    return 1.0 - double(std::min(d, m)) / double(m);
}

} // namespace naive
