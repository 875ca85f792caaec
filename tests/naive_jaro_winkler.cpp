#include "naive_similarity.h"

#include <algorithm>

namespace naive {

namespace {

// Collects into `out` the units of s1 that find an equal, untaken unit of s2 within the window,
// each taking the first such place; returns how many did.
int jaroMatches(QStringView s1, QStringView s2, int window, char16_t *out)
{
    bool taken[256] = {};
    int count = 0;
    for (int i = 0; i < int(s1.size()); ++i) {
        const int last = std::min(i + window, int(s2.size()) - 1);
        for (int k = std::max(0, i - window); k <= last; ++k) {
            if (!taken[k] && s2[k] == s1[i]) {
                taken[k] = true;
                out[count++] = s1[i].unicode();
                break;
            }
        }
    }
    return count;
}

} // namespace

double jaroWinklerSimilarity(QStringView a, QStringView b)
{
    a = a.left(256);
    b = b.left(256);
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    const int la = int(a.size());
    const int lb = int(b.size());
    const int window = std::max(0, std::max(la, lb) / 2 - 1);

    char16_t matchesA[256];
    char16_t matchesB[256];
    const int m1 = jaroMatches(a, b, window, matchesA);
    if (m1 == 0)
        return 0.0;
    const int m2 = jaroMatches(b, a, window, matchesB);
    if (m2 == 0)
        return 0.0;

    int transposed = 0;
    for (int k = 0; k < std::min(m1, m2); ++k)
        transposed += matchesA[k] != matchesB[k];
    const int half = transposed / 2;
    const double jaro =
        (double(m2) / double(lb) + double(m1) / double(la) + double(m1 - half) / double(m1)) / 3.0;

    int prefix = 0;
    while (prefix < std::min({la, lb, 4}) && a[prefix] == b[prefix])
        ++prefix;
    return jaro + prefix * 0.1 * (1 - jaro);
}

} // namespace naive
