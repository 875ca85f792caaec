#pragma once

#include <cstdint>

// Order-free hashes of multisets of small integers (item classes), and of every multiset left
// after taking a few items out of one: the keys by which two names that share all but a few of
// their units (or pairs of units) find each other.
//
// The hash of a multiset is the sum, modulo 2^64, of a mixed value of each item, counted as often
// as it occurs; so the hash of what is left after taking items out is the whole hash less theirs.
// Equal multisets always have equal hashes; unequal ones rarely do, and a caller that treats a
// shared hash as a hint, never as a proof, loses nothing when they do.
namespace SubMultisets {

// The mixed value of one item.
inline std::uint64_t itemHash(int item)
{
    std::uint64_t x = std::uint64_t(std::uint32_t(item)) + 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// The hash of the multiset holding `items[k]` `counts[k]` times, for the `distinct` items.
inline std::uint64_t wholeHash(const int *items, const std::uint8_t *counts, int distinct)
{
    std::uint64_t hash = 0;
    for (int k = 0; k < distinct; ++k)
        hash += counts[k] * itemHash(items[k]);
    return hash;
}

// The number of ways to choose k of n, saturated at `cap`.
inline long long choose(int n, int k, long long cap)
{
    if (k < 0 || k > n)
        return 0;
    long long ways = 1;
    for (int j = 1; j <= k; ++j) {
        ways = ways * (n - k + j) / j;
        if (ways >= cap)
            return cap;
    }
    return ways;
}

namespace detail {
template <class Visit>
void without(const int *items, const std::uint8_t *counts, int distinct, int from, int left,
             int remaining, std::uint64_t hash, Visit &visit)
{
    if (left == 0) {
        visit(hash);
        return;
    }
    if (remaining < left)
        return;
    const int count = counts[from];
    const std::uint64_t item = itemHash(items[from]);
    for (int taken = 0; taken <= count && taken <= left; ++taken)
        without(items, counts, distinct, from + 1, left - taken, remaining - count,
                hash - std::uint64_t(taken) * item, visit);
}
} // namespace detail

// Calls `visit(hash)` once for each distinct multiset left after taking `deletions` items out of
// the multiset of `items` and `counts` (as for wholeHash), whose hash is `whole`. Nothing when the
// multiset holds fewer items than that.
template <class Visit>
void forEachWithout(const int *items, const std::uint8_t *counts, int distinct, int deletions,
                    std::uint64_t whole, Visit &&visit)
{
    int total = 0;
    for (int k = 0; k < distinct; ++k)
        total += counts[k];
    detail::without(items, counts, distinct, 0, deletions, total, whole, visit);
}

} // namespace SubMultisets
