#include "JaroWinkler.h"

#include <algorithm>

namespace {

// Collects into `out` the units of `s1` that find an equal, untaken unit of `s2` within `window`
// places of their own, taking the first such place; returns how many did.
int jaroMatches(bool *taken, QStringView s1, QStringView s2, int window, char16_t *out)
{
    const int l1 = int(s1.size());
    const int l2 = int(s2.size());
    std::fill(taken, taken + l2, false);
    int count = 0;
    for (int i = 0; i < l1; ++i) {
        const int last = std::min(i + window, l2 - 1);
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

double jaroWinklerSimilarity(JaroWinklerWorkspace &ws, QStringView a, QStringView b)
{
    a = a.left(JaroWinklerWorkspace::maxLength);
    b = b.left(JaroWinklerWorkspace::maxLength);
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    const int la = int(a.size());
    const int lb = int(b.size());
    const int window = std::max(0, std::max(la, lb) / 2 - 1);

    const int m1 = jaroMatches(ws.taken, a, b, window, ws.matchesA);
    if (m1 == 0)
        return 0.0;
    const int m2 = jaroMatches(ws.taken, b, a, window, ws.matchesB);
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
