#pragma once

#include "ModalityGroup.h"

#include <QHash>
#include <QVector>

#include <cstdint>
#include <utility>
#include <vector>

// The similarity measures a regrouping can use, by their stored numbers. Any other number scores
// every pair 0.
enum class SimilarityType : int
{
    JaroWinkler = 0,
    DamerauLevenshtein = 1,
    Dice = 2,
};

// Rules out, within one regrouping pass, the candidate groups that cannot reach the threshold.
//
// A score is a mean of the similarities of pairs of names, so it reaches the threshold only if
// one of those pairs does. For every name the filter keeps a small summary (length, first units,
// a histogram), and from two summaries it derives an upper bound of their similarity that is
// never below what the measure answers. A candidate is ruled out only when every pair of names it
// forms with the light group is bounded below the threshold by more than the rounding of a mean
// (see roomForRounding); so the groups it hands out, scored in their order, give exactly the
// merges of scoring every candidate.
//
// Names are kept by key (their length, or their number of adjacent pairs of units for Dice) and
// first unit, with a list of the names that hold each unit (each pair for Dice). A light name looks
// only at the keys that can reach the threshold, and within a key only at the names that hold
// enough of its rarest units or pairs (and, for Jaro-Winkler, at every name sharing its first
// unit); each of these is then checked against the bound.
//
// The filter is built at the start of a pass from the groups in their sorted order and reads only
// their names; it must be told of each merge so that merged names stay candidates through their
// new group. Names are expected to hold at most 256 UTF-16 units; a longer name is never ruled out
// and makes every group a candidate for it.
class CandidateFilter
{
public:
    CandidateFilter(int similarityType, double threshold, bool referenceNamesOnly,
                    const QVector<ModalityGroup *> &groups);

    // The positions below `limit`, ascending, of the groups that may score at least the threshold
    // against the group at `position`. Valid until the next call.
    const std::vector<int> &candidates(int position, int limit);

    // The group at `from` was merged into the group at `into` (into < from), then the group at
    // `last` was moved into slot `from` and the list shortened.
    void merged(int from, int into, int last);

private:
    static constexpr int kBuckets = 32;
    static constexpr int kMaxKey = 256;    // longest name, or most pairs, that a bound covers
    static constexpr int kUnbounded = 257; // key of the names no bound covers
    static constexpr int kPrefixes = 5;    // common prefix lengths 0 to 4

    // What the bounds read of one name, in one cache line.
    struct alignas(64) Summary
    {
        std::uint8_t count[kBuckets]; // units (pairs for Dice) by bucket
        std::uint64_t firstUnits;     // the first four units, zero-padded
        int position;                 // of the group holding the name
        std::uint8_t reference;       // the name is its group's reference name
    };

    enum class Mode
    {
        Everything, // the threshold is at or below 0: nothing can be ruled out
        Nothing,    // every score is 0 and the threshold is above it
        Bounded,
    };

    void linkGroups(const QVector<ModalityGroup *> &groups, const std::vector<int> &slotOfName);
    void buildPostings(int classes);
    void summarise(int slot, const QString &name, bool isReference, QHash<quint32, int> &classIds);
    bool overflowsHistogram(const QString &name) const;
    double upperBound(int keyA, int keyB, int common, int prefix) const;
    void buildMinimumCommon(const std::vector<bool> &keyUsed);
    int minimumCommon(int keyA, int keyB, int prefix) const
    {
        return minCommon[(keyA * (kMaxKey + 1) + keyB) * kPrefixes + prefix];
    }
    void addEverything(int limit);
    // Checks one slot against the light name `slot` and adds its group when it may reach the floor.
    struct Visit
    {
        CandidateFilter &filter;
        int slot;
        int limit;
        const std::int16_t *need;
        int mostPrefix;
        std::uint64_t mask; // the light name's
        void operator()(int q);
    };
    static bool mayShare(std::uint64_t maskA, std::uint64_t maskB, int mayMiss);
    void addReachable(int slot, int limit);
    void visitSharing(Visit &visit, int required, int keyB, int lo, int hi,
                      const char16_t *skipLead);
    std::pair<int, int> postingOfKey(int c, int key) const;
    void addCandidate(int position);

    SimilarityType type;
    Mode mode;
    double floor; // the threshold less the room for rounding
    bool referenceOnly;

    // Per name, in slot order: names are sorted by key (length, or number of pairs for Dice).
    std::vector<Summary> slots;
    // Low half: the buckets a name has; high half: the buckets it has twice or more.
    std::vector<std::uint64_t> slotMask;
    std::vector<int> slotNext;      // next name of the same group, -1 at the end
    std::vector<char16_t> slotLead; // the first unit, 0 for an empty name
    std::vector<int> slotKey;
    std::vector<int> bucketStart; // slots of key k: bucketStart[k] .. bucketStart[k + 1] - 1
    // Each name's distinct items (units, or pairs for Dice) by class, with how often it has them:
    // itemClass[slotItemStart[slot] ..].
    std::vector<int> slotItemStart;
    std::vector<int> itemClass;
    std::vector<std::uint8_t> itemCount;
    // For each item class, the slots that have it: postingSlots[postingStart[c] ..].
    std::vector<int> postingStart;
    std::vector<int> postingSlots;
    std::vector<std::uint64_t> postingMasks; // the mask of each posting's slot
    // Where each key starts within each posting: postingKeys[postingKeyStart[c] ..] with the
    // index of its first entry in postingKeyAt.
    std::vector<int> postingKeyStart;
    std::vector<int> postingKeys;
    std::vector<int> postingKeyAt;

    // Per group position: its names as a list of slots.
    std::vector<int> groupHead, groupTail;

    // For each key, the keys whose names may reach the floor against it.
    std::vector<std::vector<int>> reachableKeys;
    // The fewest common units (or pairs) that let a pair of keys reach the floor, by prefix.
    std::vector<std::int16_t> minCommon;

    std::vector<int> rarest; // the light name's items, rarest first
    std::vector<int> found;
    std::vector<std::uint32_t> foundStamp;
    std::uint32_t stamp = 0;
};
