#pragma once

#include "HashedSlots.h"
#include "ModalityGroup.h"

#include <QHash>
#include <QStringView>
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

// How a filter finds the names that may reach the threshold against a light name.
enum class CandidateSearch
{
    // By keys that names close enough to reach it share: lists stay short where names differ.
    Keys,
    // By reading every name of the lengths that can reach it, narrowed by the units it holds.
    Scan,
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
// The bound of a pair grows with the number of units (pairs of units for Dice) the two names
// share as multisets, so for each pair of keys (the lengths, or the numbers of pairs for Dice)
// there is a fewest number s of shared items that may reach the threshold. Two names that share s
// items both hold one multiset of s items: each name is filed under the hash of every multiset
// left after taking a few of its items out, and a light name looks up the multisets left of its
// own. Where only the longer names of a pair of keys would take items out, and the most, they
// look up the shorter names once before the pass instead, and each pair found is listed for both
// names. Where a multiset would take too many items out, Jaro-Winkler's prefix helps: names that
// share their first units need fewer shared items, and are found among the names sorted by their
// first units; the others need more, and are found by their multisets. Dice's names, whose pairs
// vary far more than units, are filed under triples of their rarest pairs where a multiset would
// take out too many: two names that share enough pairs hold the first three of them among their
// rarest few, in one order of rarity for all names; where the names of a key hold three pairs
// more than they must share with those of a shorter key, only if the reading through it spares
// costs more than filing them under one more pair's triples. Where none of these serves, the names
// of the key are read through, narrowed by their rarest units or pairs (CandidateSearch::Scan); so
// are they where a light name's multisets would lead to more names than that, as they do for short
// names of common letters. Damerau-Levenshtein's names, where at most one edit reaches the
// threshold (as at 0.75 below 16 units), are filed instead under the hashes of themselves and of
// what taking one unit out leaves of them: two names within one edit share one of these. Every
// name found is then checked against the bound.
//
// A name's searches read much of what those of the names beside it in the slots' order read
// (names of one length and first units, the typos of one word), which is then in the cache. So
// light names are searched a block of slots at a time, in that order, the first time a name of
// the block is asked for, and the names each may reach are listed, whatever their groups; a light
// group's candidates are then the groups that its names' lists lie in when it is asked for. Past
// a share of memory for the lists, the names left are searched for one at a time, as are
// Damerau-Levenshtein's, whose one-edit look-ups read the light name from its group.
//
// The filter is built at the start of a pass from the groups in their sorted order and reads only
// their names; it must be told of each merge so that merged names stay candidates through their
// new group. It keeps a reference to the list of groups, which must outlive it, to ask for each
// candidate group's record ahead of its scoring (a hint to the processor, not a read). Names are
// expected to hold at most 256 UTF-16 units; a longer name is never ruled out and makes every group
// a candidate for it. Its memory grows with the names: at most a few hundred keys a name, listed
// pairs that take no more than the keys they save, and lists of the names reached that take a
// dozen entries a name on the whole.
class CandidateFilter
{
public:
    // Only the groups from `firstLight` on are asked for their candidates.
    CandidateFilter(int similarityType, double threshold, bool referenceNamesOnly,
                    const QVector<ModalityGroup *> &groups,
                    CandidateSearch search = CandidateSearch::Keys, int firstLight = 0);

    // The positions below `limit`, ascending, of the groups that may score at least the threshold
    // against the group at `position`. Valid until the next call. Each call asks ahead for what
    // the calls for the next few positions below read first, as a pass makes them.
    const std::vector<int> &candidates(int position, int limit);

    // The group at `from` was merged into the group at `into` (into < from), then the group at
    // `last` was moved into slot `from` and the list shortened.
    void merged(int from, int into, int last);

private:
    static constexpr int kBuckets = 32;
    static constexpr int kMaxKey = 256;    // longest name, or most pairs, that a bound covers
    static constexpr int kUnbounded = 257; // key of the names no bound covers
    static constexpr int kPrefixes = 5;    // common prefix lengths 0 to 4
    // The most items taken out of a name for its keys (one for Dice), and the most keys of a
    // name at one size.
    static constexpr int kMostDeletions = 2;
    static constexpr int kMostKeys = 100;
    // What a plan's searches cost, in names read one after the other: a look-up of a multiset
    // reads its bucket and the names filed there, which lie anywhere and are many where names
    // of common units share the multiset, and filing a name under one costs about as much.
    static constexpr double kReadsPerKeyRead = 64.0;
    static constexpr double kReadsPerFiledKey = 64.0;
    // Entries that make the buckets of a look-up crowded, where a bucket holds 4 to 8 on the
    // whole: past that many for each hash, the look-ups are weighed against a scan.
    static constexpr long long kCrowdedBucket = 512;
    // Dice where a multiset would take out more pairs: names are filed under triples of their
    // rarest pairs. The most pairs that a filed name (2: 10 triples, or 3: 20 where reading its
    // key through would cost more: see widenRarestFiling), and a light name (4: 35), may hold
    // beyond those it shares.
    static constexpr int kRarestShared = 3;
    static constexpr int kMostRarestFiledMisses = 2;
    static constexpr int kMostRarestLightMisses = 4;

    // What the bounds read of one name, in half a cache line.
    struct alignas(32) Summary
    {
        // Units (pairs for Dice) by bucket, two buckets a byte, the even one in the low half; for
        // a name with more than 15 in a bucket (kWide), the index of its counts in wideCounts.
        std::uint8_t count[kBuckets / 2];
        std::uint32_t firstUnits; // a byte for each of the first four units: see firstUnitBytes
        int position;             // of the group holding the name
        int next;                 // the next name of the same group, -1 at the end
        std::int16_t key;         // as slotKey, here for the reads that go anywhere
        std::uint8_t flags;       // kReference, kWide
    };
    static_assert(sizeof(Summary) == 32, "two summaries a cache line");
    static constexpr std::uint8_t kReference = 1; // the name is its group's reference name
    static constexpr std::uint8_t kWide = 2;      // its counts are in wideCounts

    // How the names of one key are searched for a light name of another.
    struct Plan
    {
        bool scan = true;         // read through the names of the key
        std::int8_t prefix = 0;   // Jaro-Winkler: names sharing this many first units, if not 0
        std::int16_t shared = -1; // the names sharing a multiset of this many items, if not -1
        bool rarest = false;      // Dice: the names sharing three of their rarest pairs
        // The names sharing a multiset of `shared` items are listed for each name before the
        // pass (see listPairs), not looked up.
        bool listed = false;
        // Damerau-Levenshtein, where no pair further apart than one edit reaches the floor: the
        // names that share with the light name the hash of one of the strings forEachOneEditHash
        // gives.
        bool edits = false;
    };

    enum class Mode
    {
        Everything, // the threshold is at or below 0: nothing can be ruled out
        Nothing,    // every score is 0 and the threshold is above it
        Bounded,
    };

    void buildPostings(int classes);
    // Of the name in `slot`: of its first units alone when no bound covers it.
    void summarise(int slot, QStringView name, bool isReference, QHash<quint32, int> &classIds);
    bool overflowsHistogram(const QString &name) const;
    // At least the number of items the names in slots a and b share as multisets.
    int sharedItems(int a, int b) const;
    __attribute__((noinline, cold)) int sharedWideItems(const Summary &x, const Summary &y) const;
    double upperBound(int keyA, int keyB, int common, int prefix) const;
    void countPrefixReads();
    void buildMinimumCommon(const std::vector<bool> &keyUsed, CandidateSearch search);
    Plan choosePlan(int keyA, int keyB) const;
    bool findsByRarest(int keyA, int keyB, int mostFiledMisses) const;
    void widenRarestFiling(const std::vector<int> &holders);
    // Where a pair of keys that names hold stands in the tables by pairs of keys.
    size_t pairOf(int keyA, int keyB) const
    {
        return size_t(keyIndex[size_t(keyA)]) * size_t(keysUsed) + size_t(keyIndex[size_t(keyB)]);
    }
    const Plan &planOf(int keyA, int keyB) const { return plans[pairOf(keyA, keyB)]; }
    template <class Each> void forEachKey(int slot, int shared, Each &&each) const;
    template <class Each> void forEachRarestTriple(int slot, int prefix, Each &&each) const;
    // `holders`: for each item class, how many names hold it.
    void orderItemsByRarity(const std::vector<int> &holders);
    void buildRarestPrefixes();
    void buildKeys(const std::vector<bool> &keyUsed);
    // Whether a plan's multiset is one that the names of keyB would take the most items out for.
    static bool takesOutMost(int keyA, int keyB, const Plan &plan);
    void listPairs();
    bool pairNames();
    void buildRarestKeys();
    int minimumCommon(int keyA, int keyB, int prefix) const
    {
        return minCommon[pairOf(keyA, keyB) * kPrefixes + size_t(prefix)];
    }
    int namesWithKey(int key) const
    {
        return bucketStart[size_t(key) + 1] - bucketStart[size_t(key)];
    }
    void askAhead(int position) const;
    void addEverything(int limit);
    int namesOf(int position) const; // of the group at the position
    // Whether the mean of the pairs' bounds may reach the floor, for groups of these many names.
    bool meanMayReach(int light, int lightNames, int candidate, int candidateNames) const;
    void countFoundNames(); // into foundNames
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
    // Of the name in `slot`, the group's name at `index` at `position`.
    void addReachable(int slot, int position, int index, int limit);
    void listBlockOf(int slot);
    void addListed(int slot, int limit); // of a slot whose block is listed
    template <class Each> static void forEachOneEditHash(QStringView name, Each &&each);
    template <class ForEachName> bool fileEdits(ForEachName &&forEachName);
    void visitWithinOneEdit(int slot, QStringView name, int limit);
    void rankItems(int slot); // once for each light name: see `ranked`
    void scanKey(int slot, int keyB, int limit);
    long long scanCost(int slot, int keyB);
    void visitSharingPrefix(int slot, int keyB, int prefix, int limit);
    void hashMultisets(int slot, int shared);
    void visitSharingMultiset(int slot, int shared, int limit);
    void visitSharingRarest(int slot, int limit);
    template <class Served>
    void visitFiledOrScan(const HashedSlots &table, int slot, int limit, long long weighedFrom,
                          Served served);
    void collectHits(const HashedSlots &table);
    void visitHits(int slot, int limit);
    template <class Served> long long scanCostOf(int slot, Served served, long long enough);
    void visitFound(int slot, int q, int limit);
    void addIfBounded(int slot, int q, int limit, const std::int16_t *need, int mostPrefix);
    int prefixOf(int a, int b, int most) const;
    bool mayReach(int a, int b, const std::int16_t *need, int mostPrefix) const;
    void visitSharing(Visit &visit, int required, int keyB, int lo, int hi,
                      const char16_t *skipLead);
    std::pair<int, int> postingOfKey(int c, int key) const;
    void addCandidate(int position);

    const QVector<ModalityGroup *> &groupList;
    SimilarityType type;
    Mode mode;
    double floor; // the threshold less the room for rounding
    bool referenceOnly;

    // Per name, in slot order: names are sorted by key (length, or number of pairs for Dice).
    std::vector<Summary> slots;
    std::vector<std::uint8_t> wideCounts; // kBuckets counts for each wide name
    // Low half: the buckets a name has; high half: the buckets it has twice or more.
    std::vector<std::uint64_t> slotMask;
    std::vector<char16_t> slotLead; // the first unit, 0 for an empty name
    // The first four units, the first in the high bits, zero-padded: slots of a key go in its
    // order.
    std::vector<std::uint64_t> slotHead;
    std::vector<int> slotKey;
    std::vector<int> bucketStart; // slots of key k: bucketStart[k] .. bucketStart[k + 1] - 1
    // Each name's distinct items (units, or pairs for Dice) by class, with how often it has them:
    // itemClass[slotItemStart[slot] ..]; for Dice, the rarest first where triples take them.
    std::vector<int> slotItemStart;
    std::vector<int> itemClass;
    std::vector<std::uint8_t> itemCount;
    // For each item class, the slots that have it: postingSlots[postingStart[c] ..].
    std::vector<int> postingStart;
    std::vector<int> postingSlots;
    // Where each key starts within each posting: postingKeys[postingKeyStart[c] ..] with the
    // index of its first entry in postingKeyAt.
    std::vector<int> postingKeyStart;
    std::vector<int> postingKeys;
    std::vector<int> postingKeyAt;

    // Per group position, together for the searches that read them all: its names as a list of
    // slots, and when a search last found it.
    struct alignas(16) GroupSlots
    {
        int head = -1, tail = -1;
        std::uint32_t found = 0; // the stamp of the last search that found the group
    };
    std::vector<GroupSlots> groupAt;

    // The keys that names hold, numbered in their order, and how many there are.
    std::vector<int> keyIndex;
    int keysUsed = 0;
    // For each key, the keys whose names may reach the floor against it.
    std::vector<std::vector<int>> reachableKeys;
    // The fewest common units (or pairs) that let a pair of keys reach the floor, by prefix.
    std::vector<std::int16_t> minCommon;
    // For each key and prefix length, about how many names a search by that prefix reads.
    std::vector<double> prefixReads;
    // For each pair of keys, how the names of the second are searched for a name of the first.
    std::vector<Plan> plans;
    // Dice: for each key, how many of its names' rarest items are filed under their triples, and
    // looked up (0: none); the names filed under each triple's hash.
    std::vector<int> rarestFiled, rarestLooked;
    HashedSlots rarestSlots;
    // The names filed under each multiset hash.
    HashedSlots keys;
    // Damerau-Levenshtein: the names filed under the hashes of what they are within one edit.
    HashedSlots editSlots;
    // For each slot, the names that the listed plans pair it with and that may reach the floor
    // against it: pairedNames[pairedStart[slot] ..]; both empty when no pair was found.
    std::vector<int> pairedStart;
    std::vector<int> pairedNames;
    // Where names are listed (see listBlockOf): the names that the name in each slot may reach,
    // reached[reachedStart[slot] .. reachedEnd[slot] - 1], both -1 until its block of kListedBlock
    // slots is listed, and for the names that are searched for when asked for. `reached` holds at
    // most kListedPerName entries for each name. Each slot's place is there as well: its group's
    // position, twice, plus one for a reference name.
    static constexpr int kListedBlock = 1024;
    static constexpr int kListedPerName = 12;
    bool listsNames = false;
    bool listing = false; // the searches list the names they reach instead of adding groups
    int firstLight = 0;
    std::vector<int> reachedStart, reachedEnd;
    std::vector<int> reached;
    std::vector<bool> blockListed;
    std::vector<int> slotPlace;
    std::vector<int> levels; // the light name's multiset sizes to look up
    // The hashes the light name looks up at one time (one size's multisets, or its rarest
    // triples), and the slots filed under them.
    std::vector<std::uint64_t> hashes;
    std::vector<int> hits;
    bool ranked = false; // `rarest` holds the light name's items

    std::vector<int> rarest; // the light name's items, rarest first
    std::vector<int> found;
    std::vector<int> foundNames; // of each group found
    std::vector<int> walking;    // the name reached in each group found
    std::uint32_t stamp = 0;
};
