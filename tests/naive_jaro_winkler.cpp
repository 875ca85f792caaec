#include "naive_similarity.h"

#include <algorithm>
#include <vector>

namespace naive {

namespace {

// The units of s1 that find an equal, untaken unit of s2 within the window, each taking the
// first such place.
std::vector<char16_t> jaroMatches(QStringView s1, QStringView s2, int window)
{
    std::vector<bool> taken(s2.size(), false);
    std::vector<char16_t> matches;
    for (int i = 0; i < int(s1.size()); ++i) {
        const int last = std::min(i + window, int(s2.size()) - 1);
        for (int k = std::max(0, i - window); k <= last; ++k) {
            if (!taken[k] && s2[k] == s1[i]) {
                taken[k] = true;
                matches.push_back(s1[i].unicode());
                break;
            }
        }
    }
    return matches;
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

    const std::vector<char16_t> matchesA = jaroMatches(a, b, window);
    const int m1 = int(matchesA.size());
    if (m1 == 0)
        return 0.0;
    const std::vector<char16_t> matchesB = jaroMatches(b, a, window);
    const int m2 = int(matchesB.size());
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
