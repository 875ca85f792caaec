#include "CandidateFilter.h"

#include "DiceCoefficient.h"
#include "SubMultisets.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <numeric>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The loops that count bits are also built for processors that count them in one instruction,
// and the loader picks the build that the processor runs; not under ThreadSanitizer, whose
// instrumented code cannot run as early as the loader makes that choice.
#if defined(__SANITIZE_THREAD__)
#define WITH_BIT_COUNTS
#else
#define WITH_BIT_COUNTS __attribute__((target_clones("popcnt", "default")))
#endif

namespace {

// Room left below the threshold for rounding. A bound below is computed in doubles and may stand
// a few units in the last place off its exact value. A score is a mean of k pair similarities in
// [0, 1]; summed one by one and divided in doubles, it exceeds its largest pair by at most
// (k + 1) * 2^-53, which k * 2^-52 covers. So a candidate whose pair bounds all stay below
// threshold - room cannot score the threshold: 1e-9 covers the bounds, the second term the mean
// of the most pairs two groups can form.
double roomForRounding(int names)
{
    const double mostPairs = 0.25 * double(names) * double(names) + 2.0;
    return 1e-9 + mostPairs * DBL_EPSILON;
}

int bucketOfUnit(quint32 unit)
{
    return unit & 31;
}

int bucketOfPair(quint32 key)
{
    return int((key * 2654435761u) >> 27);
}

// A byte for each of the first four units of `name`, one in each 8 bits, zero past its end: the
// unit's two halves folded, so that equal units have equal bytes and those below U+0100 keep
// their own.
std::uint32_t firstUnitBytes(QStringView name)
{
    std::uint32_t packed = 0;
    const int n = std::min(int(name.size()), 4);
    for (int k = 0; k < n; ++k) {
        const std::uint32_t unit = name.at(k).unicode();
        packed |= ((unit ^ (unit >> 8)) & 0xFF) << (8 * k);
    }
    return packed;
}

// The first four units of `name`, the first in the high 16 bits, zero past its end: ordering
// names by it orders them by their first units.
std::uint64_t headUnits(const QString &name)
{
    std::uint64_t packed = 0;
    const int n = std::min(int(name.size()), 4);
    for (int k = 0; k < n; ++k)
        packed |= std::uint64_t(name.at(k).unicode()) << (16 * (3 - k));
    return packed;
}

// The mixed value of the `occurrence`th (from 1) of the items of class c that a name holds: sums
// of three of them stand for triples of a name's rarest pairs, mixed otherwise than the multisets'
// hashes.
std::uint64_t labelHash(int c, int occurrence)
{
    std::uint64_t x =
        (std::uint64_t(std::uint32_t(c)) << 8 | std::uint64_t(occurrence)) + 0xD1B54A32D192ED03u;
    x = (x ^ (x >> 32)) * 0xD6E8FEB86659FD93u;
    x = (x ^ (x >> 32)) * 0xD6E8FEB86659FD93u;
    return x ^ (x >> 32);
}

// How many of the first `most` units two names packed by firstUnitBytes may share from their
// start: never fewer than they do, as bytes that differ come of units that differ. A prefix
// read too long only raises a bound.
int commonPrefix(std::uint32_t a, std::uint32_t b, int most)
{
    const std::uint32_t diff = a ^ b;
    const int equal = diff == 0 ? 4 : __builtin_ctz(diff) / 8;
    return std::min(equal, most);
}

} // namespace

CandidateFilter::CandidateFilter(int similarityType, double threshold, bool referenceNamesOnly,
                                 const QVector<ModalityGroup *> &groups, CandidateSearch search,
                                 int firstLight)
    : groupList(groups), type(SimilarityType(similarityType)), referenceOnly(referenceNamesOnly),
      firstLight(firstLight)
{
    const int groupCount = int(groups.size());
    int nameCount = 0;
    for (const ModalityGroup *g : groups)
        nameCount += int(g->names.size());
    floor = threshold - roomForRounding(nameCount);

    const bool known = type == SimilarityType::JaroWinkler ||
                       type == SimilarityType::DamerauLevenshtein || type == SimilarityType::Dice;
    mode = floor <= 0.0 ? Mode::Everything : known ? Mode::Bounded : Mode::Nothing;
    groupAt.assign(size_t(groupCount), GroupSlots());
    if (mode != Mode::Bounded)
        return;

    // Give the names slots in the order of their key, then of their first units. Their units are
    // gathered in the groups' order, as the names are read for their keys: summarised in the
    // slots' order, each is then read in one place rather than behind its group and its list.
    // A name no bound covers needs only its first units.
    struct Name
    {
        int key;
        int position;
        int index;      // in the group's names
        int length;     // of its units in `units`
        size_t unitsAt; // where they start there
    };
    std::vector<Name> names;
    names.reserve(size_t(nameCount));
    std::vector<std::uint64_t> heads;
    heads.reserve(size_t(nameCount));
    std::vector<char16_t> units;
    std::vector<quint32> pairs;
    bucketStart.assign(kUnbounded + 2, 0);
    for (int position = 0; position < groupCount; ++position) {
        askForGroupsAhead(groups, position, 1);
        const QStringList &list = groups[position]->names;
        for (int k = 0; k < list.size(); ++k) {
            const QString &name = list[k];
            const auto *first = reinterpret_cast<const char16_t *>(name.utf16());
            int key = int(name.size());
            if (key > kMaxKey || overflowsHistogram(name)) {
                key = kUnbounded;
            } else if (type == SimilarityType::Dice) {
                pairs.resize(size_t(std::max(key, 1)));
                key = extractBigrams(key, first, pairs.data());
            }
            const int length = key == kUnbounded ? std::min(int(name.size()), 4) : int(name.size());
            names.push_back({key, position, k, length, units.size()});
            heads.push_back(headUnits(name));
            units.insert(units.end(), first, first + length);
            ++bucketStart[size_t(key) + 1];
        }
    }
    std::vector<bool> keyUsed(kUnbounded + 1, false);
    for (int key = 0; key <= kUnbounded; ++key) {
        keyUsed[size_t(key)] = bucketStart[size_t(key) + 1] > 0;
        bucketStart[size_t(key) + 1] += bucketStart[size_t(key)];
    }
    // The names by key, each key's in the groups' order, then each key's by their first units;
    // equal first units keep the groups' order.
    struct Placed
    {
        std::uint64_t head;
        int name; // over all groups, in their order
    };
    std::vector<Placed> order(static_cast<size_t>(nameCount));
    {
        std::vector<int> next(bucketStart.begin(), bucketStart.end() - 1);
        for (int n = 0; n < nameCount; ++n)
            order[size_t(next[size_t(names[size_t(n)].key)]++)] = {heads[size_t(n)], n};
    }
    std::vector<std::uint64_t>().swap(heads);
    for (int key = 0; key <= kUnbounded; ++key)
        std::sort(order.begin() + bucketStart[size_t(key)],
                  order.begin() + bucketStart[size_t(key) + 1],
                  [](const Placed &a, const Placed &b) {
                      return a.head != b.head ? a.head < b.head : a.name < b.name;
                  });

    slots.resize(size_t(nameCount));
    slotMask.assign(size_t(nameCount), 0);
    slotLead.resize(size_t(nameCount));
    slotHead.resize(size_t(nameCount));
    slotKey.resize(size_t(nameCount));
    // Slots are handed out in sorted order, but each group lists its names in their own order.
    std::vector<int> slotOfName(static_cast<size_t>(nameCount));
    slotItemStart.resize(size_t(nameCount) + 1);
    QHash<quint32, int> classIds;
    constexpr int kNamesAhead = 8;
    for (int slot = 0; slot < nameCount; ++slot) {
        if (slot + kNamesAhead < nameCount)
            __builtin_prefetch(units.data() +
                               names[size_t(order[size_t(slot + kNamesAhead)].name)].unitsAt);
        const Placed &placed = order[size_t(slot)];
        const Name &e = names[size_t(placed.name)];
        slotKey[size_t(slot)] = e.key;
        slots[size_t(slot)].key = std::int16_t(e.key);
        slots[size_t(slot)].next = -1;
        slotHead[size_t(slot)] = placed.head;
        slotLead[size_t(slot)] = char16_t(placed.head >> 48);
        slots[size_t(slot)].position = e.position;
        summarise(slot, QStringView(units.data() + e.unitsAt, e.length), e.index == 0, classIds);
        slotOfName[size_t(placed.name)] = slot;
    }
    slotItemStart[size_t(nameCount)] = int(itemClass.size());
    // Each group lists its names' slots in its own order of names, the order they were gathered in.
    for (size_t n = 0; n < names.size(); ++n) {
        GroupSlots &group = groupAt[size_t(names[n].position)];
        const int slot = slotOfName[n];
        if (group.tail < 0)
            group.head = slot;
        else
            slots[size_t(group.tail)].next = slot;
        group.tail = slot;
    }
    const int classes = int(classIds.size());
    // What placing the names took is given back before the keys and the postings take theirs;
    // Damerau-Levenshtein keeps the names' units until it has filed them (below).
    std::vector<Placed>().swap(order);
    classIds = QHash<quint32, int>();
    const auto givePlacingBack = [&] {
        std::vector<Name>().swap(names);
        std::vector<char16_t>().swap(units);
        std::vector<int>().swap(slotOfName);
    };
    if (type != SimilarityType::DamerauLevenshtein)
        givePlacingBack();
    countPrefixReads();
    buildMinimumCommon(keyUsed, search);
    // Damerau-Levenshtein: where the plans look up the names within one edit, the names are filed
    // by the units gathered above; beyond what the table counts, those keys are read through.
    const bool edits =
        std::any_of(plans.begin(), plans.end(), [](const Plan &plan) { return plan.edits; });
    if (edits && !fileEdits([&](auto &&each) {
            for (size_t n = 0; n < names.size(); ++n)
                each(slotOfName[n], QStringView(units.data() + names[n].unitsAt, names[n].length));
        }))
        for (Plan &plan : plans)
            if (plan.edits)
                plan = Plan();
    givePlacingBack();
    buildRarestPrefixes();
    if (type == SimilarityType::Dice) {
        std::vector<int> holders(size_t(classes), 0);
        for (int c : itemClass)
            ++holders[size_t(c)];
        if (search == CandidateSearch::Keys)
            widenRarestFiling(holders);
        orderItemsByRarity(holders);
    }
    listPairs();
    buildKeys(keyUsed);
    if (!pairNames())
        buildKeys(keyUsed);
    buildRarestKeys();
    buildPostings(classes);
    // The reading through, kept as the reference of the others, searches one name at a time.
    listsNames = type != SimilarityType::DamerauLevenshtein && search == CandidateSearch::Keys &&
                 nameCount <= INT_MAX / kListedPerName;
    if (listsNames) {
        reachedStart.assign(size_t(nameCount), -1);
        reachedEnd.assign(size_t(nameCount), -1);
        blockListed.assign(size_t(nameCount + kListedBlock - 1) / kListedBlock, false);
        slotPlace.resize(size_t(nameCount));
        for (int slot = 0; slot < nameCount; ++slot)
            slotPlace[size_t(slot)] = slots[size_t(slot)].position * 2 +
                                      ((slots[size_t(slot)].flags & kReference) ? 1 : 0);
    }
}

// For each item class, the slots that have it, in slot order.
void CandidateFilter::buildPostings(int classes)
{
    postingStart.assign(size_t(classes) + 1, 0);
    for (int c : itemClass)
        ++postingStart[size_t(c) + 1];
    for (int c = 0; c < classes; ++c)
        postingStart[size_t(c) + 1] += postingStart[size_t(c)];
    postingSlots.resize(itemClass.size());
    std::vector<int> next(postingStart.begin(), postingStart.end() - 1);
    for (int slot = 0; slot < int(slots.size()); ++slot) {
        for (int k = slotItemStart[size_t(slot)]; k < slotItemStart[size_t(slot) + 1]; ++k) {
            const int at = next[size_t(itemClass[size_t(k)])]++;
            postingSlots[size_t(at)] = slot;
        }
    }
    // Slots go by key, so each posting does too: note where each of its keys starts.
    postingKeyStart.assign(size_t(classes) + 1, 0);
    postingKeys.clear();
    postingKeyAt.clear();
    for (int c = 0; c < classes; ++c) {
        postingKeyStart[size_t(c)] = int(postingKeys.size());
        for (int at = postingStart[size_t(c)]; at < postingStart[size_t(c) + 1]; ++at) {
            const int key = slotKey[size_t(postingSlots[size_t(at)])];
            if (postingKeys.size() == size_t(postingKeyStart[size_t(c)]) ||
                postingKeys.back() != key) {
                postingKeys.push_back(key);
                postingKeyAt.push_back(at);
            }
        }
    }
    postingKeyStart[size_t(classes)] = int(postingKeys.size());
}

// The part of the posting of class c whose names have the key.
std::pair<int, int> CandidateFilter::postingOfKey(int c, int key) const
{
    const auto first = postingKeys.begin() + postingKeyStart[size_t(c)];
    const auto last = postingKeys.begin() + postingKeyStart[size_t(c) + 1];
    const auto found = std::lower_bound(first, last, key);
    if (found == last || *found != key)
        return {0, 0};
    const size_t index = size_t(found - postingKeys.begin());
    const int end = found + 1 == last ? postingStart[size_t(c) + 1] : postingKeyAt[index + 1];
    return {postingKeyAt[index], end};
}

void CandidateFilter::summarise(int slot, QStringView name, bool isReference,
                                QHash<quint32, int> &classIds)
{
    Summary &h = slots[size_t(slot)];
    h.flags = isReference ? kReference : 0;
    h.firstUnits = firstUnitBytes(name);
    std::fill(std::begin(h.count), std::end(h.count), std::uint8_t(0));
    slotItemStart[size_t(slot)] = int(itemClass.size());
    if (slotKey[size_t(slot)] == kUnbounded)
        return;
    // The items the measure matches: units, or pairs for Dice.
    const auto *units = reinterpret_cast<const char16_t *>(name.utf16());
    quint32 items[kMaxKey];
    int n = 0;
    if (type == SimilarityType::Dice) {
        n = extractBigrams(int(name.size()), units, items);
    } else {
        for (; n < name.size(); ++n)
            items[n] = units[n];
    }
    int counts[kBuckets] = {};
    for (int k = 0; k < n; ++k)
        ++counts[type == SimilarityType::Dice ? bucketOfPair(items[k]) : bucketOfUnit(items[k])];
    std::uint64_t &mask = slotMask[size_t(slot)];
    mask = 0;
    bool wide = false;
    for (int b = 0; b < kBuckets; ++b) {
        wide = wide || counts[b] > 15;
        h.count[b / 2] |= std::uint8_t(std::min(counts[b], 15) << (4 * (b % 2)));
        if (counts[b] >= 1)
            mask |= std::uint64_t(1) << b;
        if (counts[b] >= 2)
            mask |= std::uint64_t(1) << (b + kBuckets);
    }
    if (wide) {
        const auto at = std::uint32_t(wideCounts.size());
        for (int b = 0; b < kBuckets; ++b)
            wideCounts.push_back(std::uint8_t(counts[b]));
        std::memcpy(h.count, &at, sizeof at);
        h.flags |= kWide;
    }
    // Each distinct item once, with how often the name has it.
    std::sort(items, items + n);
    for (int k = 0; k < n;) {
        int end = k + 1;
        while (end < n && items[end] == items[k])
            ++end;
        auto id = classIds.constFind(items[k]);
        if (id == classIds.constEnd())
            id = classIds.insert(items[k], int(classIds.size()));
        itemClass.push_back(id.value());
        itemCount.push_back(end - k);
        k = end;
    }
}

// A name of at most 256 units has at most 255 pairs, so only a unit bucket can pass 255, when
// one holds all 256 units; such a name is left unbounded.
bool CandidateFilter::overflowsHistogram(const QString &name) const
{
    if (type == SimilarityType::Dice || name.size() < 256)
        return false;
    int counts[kBuckets] = {};
    for (QChar unit : name)
        if (++counts[bucketOfUnit(unit.unicode())] > 255)
            return true;
    return false;
}

// An upper bound of a pair's similarity from the keys of its names, `common`, at least the number
// of units (pairs for Dice) they share as multisets, and `prefix`, their common prefix up to 4.
//
// Jaro-Winkler, keys the lengths la and lb: each match pairs a unit of one name with an equal,
// distinct unit of the other, so both match counts m1, m2 are at most common; the transposition
// term (m1 - t/2) / m1 is at most 1. So jaro <= (common/lb + common/la + 1) / 3, and since the
// result jaro + prefix * 0.1 * (1 - jaro) grows with jaro (prefix * 0.1 <= 0.4 < 1), putting the
// bound in place of jaro bounds it. No match, or an empty name, gives 0.
//
// Damerau-Levenshtein: an alignment with M matched units, T transpositions, S substitutions, I
// insertions and D deletions has la = M + 2T + S + D and lb = M + 2T + S + I; its matches and
// transposed pairs are shared units, so M + 2T <= common, and its cost T + S + I + D is at least
// max(la, lb) - (M + 2T). The distance is thus at least max(la, lb) - common, and 1 - min(d, m) / m
// falls as d grows (m depends on the lengths alone; the cut-off only ever answers m itself).
//
// Dice, keys the numbers of pairs nA and nB: shared pairs are at most common and at most either
// count, so the result is at most 2 min(common, nA, nB) / (nA + nB); equal names, the only way to 1
// without pairs, have nA = nB, which bounds them by 1 as well.
double CandidateFilter::upperBound(int keyA, int keyB, int common, int prefix) const
{
    switch (type) {
    case SimilarityType::JaroWinkler: {
        if (keyA == 0 || keyB == 0 || common == 0)
            return 0.0;
        const double jaro = (double(common) / keyB + double(common) / keyA + 1.0) / 3.0;
        return jaro + prefix * 0.1 * (1.0 - jaro);
    }
    case SimilarityType::DamerauLevenshtein: {
        const int longer = std::max(keyA, keyB);
        const int m = std::clamp(int(longer * 0.5), 4, 12);
        const int distance = longer - common;
        return 1.0 - double(std::min(distance, m)) / m;
    }
    case SimilarityType::Dice:
        if (keyA + keyB == 0)
            return 1.0;
        return 2.0 * std::min({common, keyA, keyB}) / (keyA + keyB);
    }
    return 0.0;
}

// Every bound above grows with `common` (up to the rounding that the room absorbs), so the fewest
// common units that reach the floor are found by bisection; a pair of keys that cannot reach it
// even sharing everything gets one more than it could share.
void CandidateFilter::buildMinimumCommon(const std::vector<bool> &keyUsed, CandidateSearch search)
{
    keyIndex.assign(kMaxKey + 1, -1);
    keysUsed = 0;
    for (int key = 0; key <= kMaxKey; ++key)
        if (keyUsed[size_t(key)])
            keyIndex[size_t(key)] = keysUsed++;
    minCommon.assign(size_t(keysUsed) * size_t(keysUsed) * kPrefixes, 0);
    plans.assign(size_t(keysUsed) * size_t(keysUsed), Plan());
    reachableKeys.assign(kMaxKey + 1, {});
    const int prefixes = type == SimilarityType::JaroWinkler ? kPrefixes : 1;
    for (int a = 0; a <= kMaxKey; ++a) {
        if (!keyUsed[size_t(a)])
            continue;
        for (int b = 0; b <= kMaxKey; ++b) {
            if (!keyUsed[size_t(b)])
                continue;
            const int most = std::min(a, b);
            bool reachable = false;
            for (int prefix = 0; prefix < prefixes; ++prefix) {
                int lo = 0, hi = most + 1;
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (upperBound(a, b, mid, prefix) >= floor)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                minCommon[pairOf(a, b) * kPrefixes + size_t(prefix)] = std::int16_t(lo);
                reachable = reachable || lo <= most;
            }
            if (reachable)
                reachableKeys[size_t(a)].push_back(b);
        }
    }
    if (search == CandidateSearch::Scan)
        return;
    for (int a = 0; a <= kMaxKey; ++a)
        for (int b : reachableKeys[size_t(a)])
            plans[pairOf(a, b)] = choosePlan(a, b);
}

// Names of key b that reach the floor against a name of key a with a common prefix of p units
// share at least minimumCommon(a, b, p) items, so those with a prefix below P share at least the
// least of these over p < P. Taking out at most kMostDeletions items (and filing at most
// kMostKeys multisets) of either name must leave a multiset of that size; with Jaro-Winkler the
// names with a prefix of P or more are found by their first units instead. Of the P that serve,
// the one whose searches are estimated to read the fewest names is taken: a longer prefix narrows
// the range of names sharing it, but lets names with shorter prefixes share fewer items, so that
// more multisets must be looked up and filed. Where no P serves, the names are read through, and
// so they are where key b holds no more names than the light name's searches would cost.
CandidateFilter::Plan CandidateFilter::choosePlan(int keyA, int keyB) const
{
    // Damerau-Levenshtein within one edit: the light name looks up itself and each of what is left
    // of it after taking a unit out, where key b holds more names than these look-ups cost.
    if (type == SimilarityType::DamerauLevenshtein &&
        std::max(keyA, keyB) - minimumCommon(keyA, keyB, 0) <= 1 &&
        double(namesWithKey(keyB)) > kReadsPerKeyRead * double(keyA + 1)) {
        Plan plan;
        plan.scan = false;
        plan.edits = true;
        return plan;
    }
    if (type == SimilarityType::Dice && findsByRarest(keyA, keyB, kMostRarestFiledMisses)) {
        Plan plan;
        plan.scan = false;
        plan.rarest = true;
        return plan;
    }
    const int most = std::min(keyA, keyB);
    const int longestPrefix = type == SimilarityType::JaroWinkler ? std::min(most, 4) : 0;
    // A prefix of one unit narrows the names too little to be worth reading through.
    const int shortestPrefix = type == SimilarityType::JaroWinkler ? 2 : 1;
    // Pairs of units are far more varied than units: taking one out already leaves multisets
    // that few names share, and files a name under fewer of them.
    const int mostDeletions = type == SimilarityType::Dice ? 1 : kMostDeletions;
    const auto keysOf = [](int length, int shared) {
        return SubMultisets::choose(length, length - shared, kMostKeys + 1);
    };
    const auto feasible = [mostDeletions, &keysOf](int length, int shared) {
        return length - shared <= mostDeletions && keysOf(length, shared) <= kMostKeys;
    };
    Plan best;
    double bestCost = 0.0, bestLookUps = 0.0;
    for (int prefix = longestPrefix + 1; prefix >= shortestPrefix; --prefix) {
        int shared = most + 1;
        for (int p = 0; p < prefix; ++p)
            shared = std::min<int>(shared, minimumCommon(keyA, keyB, p));
        Plan plan;
        plan.scan = false;
        plan.prefix = std::int8_t(prefix <= longestPrefix ? prefix : 0);
        double cost = plan.prefix > 0 ? prefixReads[size_t(keyB) * kPrefixes + prefix] : 0.0;
        double lookUps = cost;
        if (shared <= most) {
            // An empty multiset is no key: every name holds it.
            if (shared < 1 || !feasible(keyA, shared) || !feasible(keyB, shared))
                continue;
            plan.shared = std::int16_t(shared);
            lookUps += kReadsPerKeyRead * double(keysOf(keyA, shared));
            cost = lookUps + kReadsPerFiledKey * double(keysOf(keyB, shared));
        }
        if (best.scan || cost < bestCost) {
            best = plan;
            bestCost = cost;
            bestLookUps = lookUps;
        }
    }
    // Reading key b through costs at most its names, read one after the other.
    const int names = namesWithKey(keyB);
    if (!best.scan && double(names) <= bestLookUps)
        return Plan();
    return best;
}

// For each key and prefix length P of 2 to 4, about how many names of the key a prefix search
// for one of them reads: the sum over the prefixes of the square of the number of names holding
// it, over the number of names. Names of a key go in the order of their first units, so those
// sharing a prefix lie together.
void CandidateFilter::countPrefixReads()
{
    prefixReads.assign(size_t(kMaxKey + 1) * kPrefixes, 0.0);
    if (type != SimilarityType::JaroWinkler)
        return;
    for (int key = 2; key <= kMaxKey; ++key) {
        const int lo = bucketStart[size_t(key)];
        const int hi = bucketStart[size_t(key) + 1];
        for (int prefix = 2; prefix <= std::min(key, 4); ++prefix) {
            const std::uint64_t high = ~std::uint64_t(0) << (16 * (4 - prefix));
            double squares = 0.0;
            for (int run = lo; run < hi;) {
                int end = run + 1;
                while (end < hi && ((slotHead[size_t(end)] ^ slotHead[size_t(run)]) & high) == 0)
                    ++end;
                squares += double(end - run) * double(end - run);
                run = end;
            }
            if (hi > lo)
                prefixReads[size_t(key) * kPrefixes + prefix] = squares / double(hi - lo);
        }
    }
}

// Dice: names that share s pairs both hold the first three of them, in the order of rarity,
// among their first n - s + 3 (see forEachRarestTriple). A name with at most `mostFiledMisses`
// pairs beyond s files at most 10 triples (20 for three) where taking a pair out of it would leave
// n multisets, and a light name with up to four looks up at most 35. So triples serve where they
// can, but where both names are their whole multiset, one key each that only equal multisets
// share, and where key b has fewer names than its look-ups cost in names read one after the other
// (kReadsPerKeyRead).
bool CandidateFilter::findsByRarest(int keyA, int keyB, int mostFiledMisses) const
{
    const int shared = minimumCommon(keyA, keyB, 0);
    const int mayMiss = keyA - shared;
    const bool whole = mayMiss == 0 && keyB == shared;
    if (whole || shared < kRarestShared || mayMiss > kMostRarestLightMisses ||
        keyB - shared > mostFiledMisses)
        return false;
    const double lookUps =
        double(SubMultisets::choose(mayMiss + kRarestShared, kRarestShared, LLONG_MAX));
    const int names = namesWithKey(keyB);
    return names > lookUps * kReadsPerKeyRead;
}

namespace {

// Sums of mixed units times powers of an odd base, modulo 2^64: the hash of a string that taking
// a unit out of a longer one leaves follows from the longer one's in one step. (The strings whose
// sums agree for every base have thousands of units; names here have at most 256.)
constexpr std::uint64_t kBase = 0x9FB21C651E98DF25u;

std::uint64_t mixed(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

} // namespace

// Calls each(hash) for the hash of `name` and of each string left of it after taking one unit
// out, each distinct hash once. Two names within one edit of each other (an insertion, a deletion,
// a substitution or two adjacent units swapped) share one of these strings, and so one hash.
template <class Each> void CandidateFilter::forEachOneEditHash(QStringView name, Each &&each)
{
    const int n = int(name.size());
    std::uint64_t prefix[kMaxKey + 1]; // of the first k units
    std::uint64_t power[kMaxKey + 1];  // kBase^k
    prefix[0] = 0;
    power[0] = 1;
    for (int k = 0; k < n; ++k) {
        prefix[k + 1] = prefix[k] * kBase + mixed(name[k].unicode());
        power[k + 1] = power[k] * kBase;
    }
    // Taking unit i out: the units before it stand one power lower.
    std::uint64_t variants[kMaxKey + 1];
    variants[0] = mixed(prefix[n] + std::uint64_t(n));
    for (int i = 0; i < n; ++i)
        variants[i + 1] = mixed(prefix[n] + (prefix[i] - prefix[i + 1]) * power[n - 1 - i] +
                                std::uint64_t(n - 1));
    // A unit repeated leaves the same string wherever one of its run is taken out.
    std::sort(variants, variants + n + 1);
    for (int k = 0; k <= n; ++k)
        if (k == 0 || variants[k] != variants[k - 1])
            each(variants[k]);
}

// Damerau-Levenshtein: files the names of the keys whose plans look up names within one edit
// under the hashes of forEachOneEditHash. `forEachName(each)` hands each(slot, units) for every
// name, twice. False when there are more entries than the table counts.
template <class ForEachName> bool CandidateFilter::fileEdits(ForEachName &&forEachName)
{
    std::vector<bool> filed(kUnbounded + 1, false);
    for (int a = 0; a <= kMaxKey; ++a)
        for (int b : reachableKeys[size_t(a)])
            filed[size_t(b)] = filed[size_t(b)] || planOf(a, b).edits;
    const auto forEachFiled = [&](auto &&file) {
        forEachName([&](int slot, QStringView units) {
            if (filed[size_t(slotKey[size_t(slot)])])
                forEachOneEditHash(units, [&](std::uint64_t hash) { file(slot, hash); });
        });
    };
    long long entries = 0;
    forEachFiled([&entries](int, std::uint64_t) { ++entries; });
    return editSlots.build(int(slots.size()), entries, forEachFiled);
}

// Visits the names filed under A's hashes within one edit, or, where their buckets are crowded
// (by names that agree in those hashes without being within one edit), scans the keys that look
// these hashes up if that reads fewer names.
void CandidateFilter::visitWithinOneEdit(int slot, QStringView name, int limit)
{
    hashes.clear();
    forEachOneEditHash(name, [this](std::uint64_t hash) {
        hashes.push_back(hash);
        editSlots.prefetchBucket(hash);
    });
    visitFiledOrScan(editSlots, slot, limit, kCrowdedBucket * (long long)hashes.size(),
                     [](const Plan &plan) { return plan.edits; });
}

// Dice: the names of key b that hold three pairs more than they must share with the names of a
// shorter key a are not filed for them, so those names read key b through (narrowed by their
// rarest pairs), at a cost that grows with the names of both keys. Filed under the triples of
// their first six rarest pairs (20 triples), they are found by the triples of the shorter names
// instead. For each key b this is done where the reading through that it spares, estimated on a
// sample of each shorter key's names, would read more names than the extra triples cost to file
// and to look up; the plans and the runs of rarest items filed and looked up change together.
void CandidateFilter::widenRarestFiling(const std::vector<int> &holders)
{
    const int nameCount = bucketStart[kUnbounded];
    if (nameCount == 0)
        return;
    const auto triples = [](int prefix) {
        return double(SubMultisets::choose(prefix, kRarestShared, LLONG_MAX));
    };
    // What a name of key a reads of key b, as scanCost counts it, with the holders of its pairs
    // among all names standing for their postings within key b: the mean over a sample of key a's
    // names, times its names.
    constexpr int kSample = 64;
    std::vector<std::pair<int, int>> byRarity; // of a name's pairs: their holders, their count
    const auto readThrough = [&](int a, int b) {
        const int lo = bucketStart[size_t(a)];
        const int hi = bucketStart[size_t(a) + 1];
        const int mayMiss = a - minimumCommon(a, b, 0);
        const double whole = double(namesWithKey(b));
        const double share = whole / double(nameCount);
        const int step = std::max(1, (hi - lo) / kSample);
        double reads = 0.0;
        int sampled = 0;
        for (int slot = lo; slot < hi; slot += step, ++sampled) {
            byRarity.clear();
            for (int k = slotItemStart[size_t(slot)]; k < slotItemStart[size_t(slot) + 1]; ++k)
                byRarity.push_back({holders[size_t(itemClass[size_t(k)])], itemCount[size_t(k)]});
            std::sort(byRarity.begin(), byRarity.end());
            double cost = 0.0;
            int held = 0;
            for (size_t k = 0; k < byRarity.size() && held <= mayMiss; ++k) {
                held += byRarity[k].second;
                cost += double(byRarity[k].first) * share;
            }
            reads += held > mayMiss ? std::min(cost, whole) : whole;
        }
        return sampled == 0 ? 0.0 : reads / sampled * double(hi - lo);
    };
    std::vector<int> shorter;
    for (int b = 0; b <= kMaxKey; ++b) {
        if (namesWithKey(b) == 0)
            continue;
        shorter.clear();
        int filed = rarestFiled[size_t(b)];
        for (int a = 0; a < b; ++a) {
            if (keyIndex[size_t(a)] < 0 || !planOf(a, b).scan)
                continue;
            const std::vector<int> &reachable = reachableKeys[size_t(a)];
            const int shared = minimumCommon(a, b, 0);
            if (b - shared != kMostRarestFiledMisses + 1 ||
                std::find(reachable.begin(), reachable.end(), b) == reachable.end() ||
                !findsByRarest(a, b, b - shared))
                continue;
            shorter.push_back(a);
            filed = std::max(filed, b - shared + kRarestShared);
        }
        if (shorter.empty())
            continue;
        double spared = 0.0;
        double cost = kReadsPerFiledKey * double(namesWithKey(b)) *
                      (triples(filed) - triples(rarestFiled[size_t(b)]));
        for (int a : shorter) {
            spared += readThrough(a, b);
            const int looked =
                std::max(rarestLooked[size_t(a)], a - minimumCommon(a, b, 0) + kRarestShared);
            cost += kReadsPerKeyRead * double(namesWithKey(a)) *
                    (triples(looked) - triples(rarestLooked[size_t(a)]));
        }
        if (spared <= cost)
            continue;
        for (int a : shorter) {
            Plan plan;
            plan.scan = false;
            plan.rarest = true;
            plans[pairOf(a, b)] = plan;
            rarestLooked[size_t(a)] =
                std::max(rarestLooked[size_t(a)], a - minimumCommon(a, b, 0) + kRarestShared);
        }
        rarestFiled[size_t(b)] = filed;
    }
}

// Dice: orders the item classes by the number of names that hold them, the rarest first, and
// puts first among each name's items, in that order, the rarest that its triples take.
void CandidateFilter::orderItemsByRarity(const std::vector<int> &holders)
{
    const int classes = int(holders.size());
    std::vector<int> order(holders.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&holders](int x, int y) {
        return holders[size_t(x)] != holders[size_t(y)] ? holders[size_t(x)] < holders[size_t(y)]
                                                        : x < y;
    });
    std::vector<int> rank(holders.size());
    for (int k = 0; k < classes; ++k)
        rank[size_t(order[size_t(k)])] = k;
    // Each item as its rank above its count, so that ordering the numbers orders the items.
    std::uint64_t items[kMaxKey];
    for (size_t slot = 0; slot + 1 < slotItemStart.size(); ++slot) {
        const int key = slotKey[slot];
        const int taken = std::max(rarestFiled[size_t(key)], rarestLooked[size_t(key)]);
        if (taken == 0)
            continue;
        const int begin = slotItemStart[slot];
        const int distinct = slotItemStart[slot + 1] - begin;
        for (int k = 0; k < distinct; ++k)
            items[k] = std::uint64_t(rank[size_t(itemClass[size_t(begin + k)])]) << 8 |
                       itemCount[size_t(begin + k)];
        if (taken < distinct)
            std::nth_element(items, items + taken, items + distinct);
        std::sort(items, items + std::min(taken, distinct));
        for (int k = 0; k < distinct; ++k) {
            itemClass[size_t(begin + k)] = order[size_t(items[k] >> 8)];
            itemCount[size_t(begin + k)] = std::uint8_t(items[k]);
        }
    }
}

// Dice: files each name under the triples of its rarest pairs that the plans of its key look up.
void CandidateFilter::buildRarestKeys()
{
    const int nameCount = bucketStart[kUnbounded];
    long long filed = 0;
    for (int slot = 0; slot < nameCount; ++slot)
        filed += SubMultisets::choose(rarestFiled[size_t(slotKey[size_t(slot)])], kRarestShared,
                                      LLONG_MAX);
    const bool built = rarestSlots.build(nameCount, filed, [this, nameCount](auto &&file) {
        for (int slot = 0; slot < nameCount; ++slot)
            forEachRarestTriple(slot, rarestFiled[size_t(slotKey[size_t(slot)])],
                                [&](std::uint64_t hash) { file(slot, hash); });
    });
    if (built)
        return;
    // Beyond what the table can count: read through instead.
    for (Plan &plan : plans)
        if (plan.rarest)
            plan = Plan();
    rarestLooked.assign(kUnbounded + 1, 0);
}

// For each key, the longest run of rarest items that its plans need filed, and looked up.
void CandidateFilter::buildRarestPrefixes()
{
    rarestFiled.assign(kUnbounded + 1, 0);
    rarestLooked.assign(kUnbounded + 1, 0);
    for (int a = 0; a <= kMaxKey; ++a) {
        for (int b : reachableKeys[size_t(a)]) {
            if (!planOf(a, b).rarest)
                continue;
            const int shared = minimumCommon(a, b, 0);
            rarestLooked[size_t(a)] = std::max(rarestLooked[size_t(a)], a - shared + kRarestShared);
            rarestFiled[size_t(b)] = std::max(rarestFiled[size_t(b)], b - shared + kRarestShared);
        }
    }
}

// Calls each(hash) for each three of the first `prefix` items of the name in `slot` in the order
// of rarity, an item held twice counting as two items in a row. Two names that share s >= 3 items
// (as multisets) both hold the first three shared ones among their first n - s + 3: before the
// j-th shared item a name of n items holds the j - 1 shared ones before it and at most n - s
// others.
template <class Each>
void CandidateFilter::forEachRarestTriple(int slot, int prefix, Each &&each) const
{
    if (prefix < kRarestShared)
        return;
    std::uint64_t first[kMaxKey];
    int taken = 0;
    for (int item = slotItemStart[size_t(slot)];
         item < slotItemStart[size_t(slot) + 1] && taken < prefix; ++item) {
        for (int occurrence = 1; occurrence <= itemCount[size_t(item)] && taken < prefix;
             ++occurrence)
            first[taken++] = labelHash(itemClass[size_t(item)], occurrence);
    }
    for (int i = 0; i < taken; ++i)
        for (int j = i + 1; j < taken; ++j)
            for (int l = j + 1; l < taken; ++l)
                each(first[i] + first[j] + first[l]);
}

// Calls each(hash) for each multiset of `shared` items left of the name in `slot`.
template <class Each> void CandidateFilter::forEachKey(int slot, int shared, Each &&each) const
{
    const int begin = slotItemStart[size_t(slot)];
    const int distinct = slotItemStart[size_t(slot) + 1] - begin;
    const int *items = itemClass.data() + begin;
    const std::uint8_t *counts = itemCount.data() + begin;
    const std::uint64_t whole = SubMultisets::wholeHash(items, counts, distinct);
    SubMultisets::forEachWithout(items, counts, distinct, slotKey[size_t(slot)] - shared, whole,
                                 each);
}

bool CandidateFilter::takesOutMost(int keyA, int keyB, const Plan &plan)
{
    return plan.shared >= 0 && keyB - plan.shared == kMostDeletions &&
           keyA - plan.shared < kMostDeletions;
}

// Where the plan between two keys keeps a multiset that the longer names keep only by taking
// out the most items, each of them would be filed under the most multisets (45 for a name of 10
// distinct units, against 1 for the whole multiset of a shorter one), which makes the table many
// times larger for few look-ups. If the plan the other way round looks up the same size, the pair
// of keys is listed instead: the longer names look up the shorter ones once, before the pass.
void CandidateFilter::listPairs()
{
    for (int a = 0; a <= kMaxKey; ++a)
        for (int b : reachableKeys[size_t(a)]) {
            Plan &ofShorter = plans[pairOf(a, b)];
            Plan &ofLonger = plans[pairOf(b, a)];
            if (takesOutMost(a, b, ofShorter) && ofLonger.shared == ofShorter.shared)
                ofShorter.listed = ofLonger.listed = true;
        }
}

// Each name of a listed pair's longer key looks up the multisets left of it among the names of
// the shorter key, filed under them for the plan the other way round; each pair found whose bound
// may reach the floor is listed for both names (every bound is the same both ways). The lists may
// take no more memory than the entries they save, and finding them may read no more names than a
// few times as many: where names hold few distinct units, the longer names find most of the
// shorter ones, and the pair of keys is then taken off the list and searched in the pass. False
// when that leaves names to file.
bool CandidateFilter::pairNames()
{
    std::vector<std::pair<int, int>> pairs; // each listed for the other
    std::vector<int> shorter;
    bool filedAll = true;
    for (int b = 0; b <= kMaxKey; ++b) {
        for (int a : reachableKeys[size_t(b)]) {
            Plan &ofLonger = plans[pairOf(b, a)];
            Plan &ofShorter = plans[pairOf(a, b)];
            if (!ofLonger.listed || !takesOutMost(a, b, ofShorter))
                continue;
            const long long saved =
                namesWithKey(b) * SubMultisets::choose(b, kMostDeletions, kMostKeys);
            const size_t before = pairs.size();
            const size_t mostPairs = before + size_t(saved / 2); // each pair is listed twice
            long long readLeft = 4 * saved;
            const std::int16_t *need = &minCommon[pairOf(b, a) * kPrefixes];
            const int mostPrefix = std::min({a, b, 4});
            bool within = true;
            for (int y = bucketStart[size_t(b)]; y < bucketStart[size_t(b) + 1] && within; ++y) {
                hashMultisets(y, ofLonger.shared);
                for (std::uint64_t hash : hashes)
                    keys.prefetchEntries(hash);
                hits.clear();
                collectHits(keys);
                shorter.clear();
                for (int x : hits)
                    if (slotKey[size_t(x)] == a)
                        shorter.push_back(x);
                std::sort(shorter.begin(), shorter.end());
                shorter.erase(std::unique(shorter.begin(), shorter.end()), shorter.end());
                for (int x : shorter)
                    if (mayReach(y, x, need, mostPrefix))
                        pairs.push_back({y, x});
                readLeft -= (long long)shorter.size();
                within = readLeft >= 0 && pairs.size() <= mostPairs;
            }
            if (!within) {
                pairs.resize(before);
                ofLonger.listed = ofShorter.listed = false;
                filedAll = false;
            }
        }
    }
    if (pairs.empty())
        return filedAll;
    // Each slot's start moves to its end as its names are listed, then every start takes its
    // place back.
    pairedStart.assign(size_t(bucketStart[kUnbounded]) + 1, 0);
    for (const auto &[y, x] : pairs) {
        ++pairedStart[size_t(y) + 1];
        ++pairedStart[size_t(x) + 1];
    }
    for (size_t k = 1; k < pairedStart.size(); ++k)
        pairedStart[k] += pairedStart[k - 1];
    pairedNames.resize(2 * pairs.size());
    for (const auto &[y, x] : pairs) {
        pairedNames[size_t(pairedStart[size_t(y)]++)] = x;
        pairedNames[size_t(pairedStart[size_t(x)]++)] = y;
    }
    for (size_t k = pairedStart.size() - 1; k > 0; --k)
        pairedStart[k] = pairedStart[k - 1];
    pairedStart[0] = 0;
    return filedAll;
}

// Files each name under the multisets that the plans of its key look up.
void CandidateFilter::buildKeys(const std::vector<bool> &keyUsed)
{
    // The sizes of multiset each key is filed under.
    std::vector<std::vector<int>> sizesOfKey(kMaxKey + 1);
    for (int a = 0; a <= kMaxKey; ++a) {
        if (!keyUsed[size_t(a)])
            continue;
        for (int b : reachableKeys[size_t(a)]) {
            const Plan &plan = planOf(a, b);
            // The longer names of a listed pair look the shorter ones up instead.
            if (plan.listed && takesOutMost(a, b, plan))
                continue;
            const int shared = plan.shared;
            std::vector<int> &sizes = sizesOfKey[size_t(b)];
            if (shared >= 0 && std::find(sizes.begin(), sizes.end(), shared) == sizes.end())
                sizes.push_back(shared);
        }
    }
    const int nameCount = bucketStart[kUnbounded];
    const auto forEachFiled = [&](auto &&file) {
        for (int slot = 0; slot < nameCount; ++slot)
            for (int shared : sizesOfKey[size_t(slotKey[size_t(slot)])])
                forEachKey(slot, shared, [&](std::uint64_t hash) { file(slot, hash); });
    };
    long long filed = 0;
    forEachFiled([&filed](int, std::uint64_t) { ++filed; });
    if (!keys.build(nameCount, filed, forEachFiled)) // beyond what the table counts: read through
        std::fill(plans.begin(), plans.end(), Plan());
}

namespace {

// The sum over buckets of the smaller count, of counts two buckets a byte: at least the number of
// items two names share as multisets, since the shared items of each bucket are at most either
// name's count there.
int sharedCount(const std::uint8_t *a, const std::uint8_t *b)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i *>(a));
    const __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i *>(b));
    const __m128i even = _mm_min_epu8(_mm_and_si128(va, low), _mm_and_si128(vb, low));
    const __m128i odd = _mm_min_epu8(_mm_and_si128(_mm_srli_epi16(va, 4), low),
                                     _mm_and_si128(_mm_srli_epi16(vb, 4), low));
    const __m128i sum = _mm_add_epi64(_mm_sad_epu8(even, zero), _mm_sad_epu8(odd, zero));
    return _mm_cvtsi128_si32(sum) + _mm_extract_epi16(sum, 4);
#else
    int shared = 0;
    for (int k = 0; k < 16; ++k)
        shared += std::min(a[k] & 15, b[k] & 15) + std::min(a[k] >> 4, b[k] >> 4);
    return shared;
#endif
}

} // namespace

inline int CandidateFilter::sharedItems(int a, int b) const
{
    const Summary &x = slots[size_t(a)];
    const Summary &y = slots[size_t(b)];
    if (__builtin_expect(((x.flags | y.flags) & kWide) == 0, 1))
        return sharedCount(x.count, y.count);
    return sharedWideItems(x, y);
}

// As sharedCount, where a name has more than 15 in a bucket and keeps its counts elsewhere.
int CandidateFilter::sharedWideItems(const Summary &x, const Summary &y) const
{
    const auto countsOf = [this](const Summary &h, std::uint8_t *counts) {
        if (h.flags & kWide) {
            std::uint32_t at;
            std::memcpy(&at, h.count, sizeof at);
            std::copy_n(wideCounts.begin() + std::ptrdiff_t(at), kBuckets, counts);
            return;
        }
        for (int k = 0; k < kBuckets; ++k)
            counts[k] = std::uint8_t((h.count[k / 2] >> (4 * (k % 2))) & 15);
    };
    std::uint8_t countsX[kBuckets], countsY[kBuckets];
    countsOf(x, countsX);
    countsOf(y, countsY);
    int shared = 0;
    for (int k = 0; k < kBuckets; ++k)
        shared += std::min(countsX[k], countsY[k]);
    return shared;
}

// A light name's search first reads its group's first slot, then that slot's records, then its
// items: each in a different place, and each known only once the one before it has come. Asked
// for a step at a time over the next few positions below, they are there when their calls come.
// Always inlined: the compiler finds that a function which only prefetches has no effect, and
// drops its calls.
inline __attribute__((always_inline)) void CandidateFilter::askAhead(int position) const
{
    constexpr int kHeadsAhead = 12, kRecordsAhead = 6, kItemsAhead = 3;
    if (position >= kHeadsAhead)
        __builtin_prefetch(&groupAt[size_t(position - kHeadsAhead)].head);
    if (position >= kRecordsAhead) {
        const int slot = groupAt[size_t(position - kRecordsAhead)].head;
        if (slot >= 0) {
            __builtin_prefetch(&slots[size_t(slot)]);
            __builtin_prefetch(&slotKey[size_t(slot)]);
            __builtin_prefetch(&slotHead[size_t(slot)]);
            __builtin_prefetch(&slotMask[size_t(slot)]);
            __builtin_prefetch(&slotLead[size_t(slot)]);
            __builtin_prefetch(&slotItemStart[size_t(slot)]);
        }
    }
    if (position >= kItemsAhead) {
        const int slot = groupAt[size_t(position - kItemsAhead)].head;
        if (slot >= 0) {
            const int items = slotItemStart[size_t(slot)];
            __builtin_prefetch(itemClass.data() + items);
            __builtin_prefetch(itemCount.data() + items);
        }
    }
}

const std::vector<int> &CandidateFilter::candidates(int position, int limit)
{
    found.clear();
    if (mode == Mode::Everything) {
        addEverything(limit);
        return found;
    }
    if (mode == Mode::Nothing || limit <= 0)
        return found;
    askAhead(position);
    if (++stamp == 0) {
        for (GroupSlots &group : groupAt)
            group.found = 0;
        stamp = 1;
    }
    // The group's names and their slots go in the same order.
    int index = 0;
    for (int slot = groupAt[size_t(position)].head; slot >= 0;
         slot = slots[size_t(slot)].next, ++index) {
        if (slotKey[size_t(slot)] == kUnbounded) {
            found.clear();
            addEverything(limit);
            return found;
        }
        if (listsNames)
            listBlockOf(slot);
        if (listsNames && reachedStart[size_t(slot)] >= 0)
            addListed(slot, limit);
        else
            addReachable(slot, position, index, limit);
    }
    // Names that no bound covers are candidates for everyone.
    for (int q = bucketStart[kUnbounded]; q < bucketStart[kUnbounded + 1]; ++q) {
        const int pos = slots[size_t(q)].position;
        if (pos < limit && (!referenceOnly || (slots[size_t(q)].flags & kReference)))
            addCandidate(pos);
    }
    std::sort(found.begin(), found.end());
    countFoundNames();
    const int lightNames = namesOf(position);
    size_t kept = 0;
    for (size_t k = 0; k < found.size(); ++k)
        if (meanMayReach(position, lightNames, found[k], foundNames[k]))
            found[kept++] = found[k];
    found.resize(kept);
    return found;
}

// The names of each group found, counted a name of every group at a time: the loads of a round
// do not wait for one another, so that they wait for memory together, and the bounds then read
// summaries that are there already.
void CandidateFilter::countFoundNames()
{
    foundNames.assign(found.size(), 0);
    walking.resize(found.size());
    for (size_t k = 0; k < found.size(); ++k) {
        walking[k] = groupAt[size_t(found[k])].head;
        // The group's record was asked for as it was found: its names are read when it is scored.
        __builtin_prefetch(whereNamesLie(groupList[found[k]]->names));
    }
    for (bool more = true; more;) {
        more = false;
        for (size_t k = 0; k < found.size(); ++k) {
            if (walking[k] < 0)
                continue;
            ++foundNames[k];
            walking[k] = slots[size_t(walking[k])].next;
            more = true;
        }
    }
}

int CandidateFilter::namesOf(int position) const
{
    int names = 0;
    for (int slot = groupAt[size_t(position)].head; slot >= 0; slot = slots[size_t(slot)].next)
        ++names;
    return names;
}

// A score is the mean of its pairs' similarities, so it is at most the mean of their bounds:
// computed in doubles, that mean stands within the room for rounding of the exact one, as the
// score does of its own. Bounds are never negative, so once the pairs seen reach the floor on
// their own the rest need not be seen.
bool CandidateFilter::meanMayReach(int light, int lightNames, int candidate,
                                   int candidateNames) const
{
    const long long pairs = (long long)lightNames * (referenceOnly ? 1 : candidateNames);
    const double needed = floor * double(pairs);
    double sum = 0.0;
    for (int a = groupAt[size_t(light)].head; a >= 0; a = slots[size_t(a)].next) {
        for (int b = groupAt[size_t(candidate)].head; b >= 0; b = slots[size_t(b)].next) {
            const int keyA = slots[size_t(a)].key;
            const int keyB = slots[size_t(b)].key;
            if (keyA == kUnbounded || keyB == kUnbounded)
                return true;
            const int prefix = prefixOf(a, b, std::min({keyA, keyB, 4}));
            sum += upperBound(keyA, keyB, sharedItems(a, b), prefix);
            if (sum >= needed)
                return true;
            if (referenceOnly)
                break;
        }
    }
    return sum / double(pairs) >= floor;
}

void CandidateFilter::addEverything(int limit)
{
    for (int pos = 0; pos < limit; ++pos)
        found.push_back(pos);
}

void CandidateFilter::addCandidate(int position)
{
    if (groupAt[size_t(position)].found == stamp)
        return;
    groupAt[size_t(position)].found = stamp;
    found.push_back(position);
    __builtin_prefetch(groupList[position]);
}

// A's distinct items, the rarest first.
void CandidateFilter::rankItems(int slot)
{
    if (ranked)
        return;
    ranked = true;
    rarest.clear();
    for (int k = slotItemStart[size_t(slot)]; k < slotItemStart[size_t(slot) + 1]; ++k)
        rarest.push_back(k);
    const auto postings = [this](int item) {
        const int c = itemClass[size_t(item)];
        return postingStart[size_t(c) + 1] - postingStart[size_t(c)];
    };
    std::sort(rarest.begin(), rarest.end(),
              [&postings](int x, int y) { return postings(x) < postings(y); });
}

// Lists what each light name of the block of `slot` may reach, if not done yet: the names that
// its searches find and the bound lets reach the floor, each once, whatever their groups.
void CandidateFilter::listBlockOf(int slot)
{
    const size_t block = size_t(slot) / kListedBlock;
    if (blockListed[block])
        return;
    blockListed[block] = true;
    const size_t budget = size_t(kListedPerName) * slots.size();
    if (reached.capacity() < budget)
        reached.reserve(budget);
    listing = true;
    const int end = std::min(int(slots.size()), int(block + 1) * kListedBlock);
    for (int s = int(block) * kListedBlock; s < end; ++s) {
        const int position = slots[size_t(s)].position;
        if (position < firstLight || slotKey[size_t(s)] == kUnbounded)
            continue;
        const size_t from = reached.size();
        // Only Damerau-Levenshtein's searches read the name's place in its group.
        addReachable(s, position, 0, INT_MAX);
        std::sort(reached.begin() + std::ptrdiff_t(from), reached.end());
        reached.erase(std::unique(reached.begin() + std::ptrdiff_t(from), reached.end()),
                      reached.end());
        // Past the lists' share of memory, the names left are searched for when asked for.
        if (reached.size() > budget) {
            reached.resize(from);
            break;
        }
        reachedStart[size_t(s)] = int(from);
        reachedEnd[size_t(s)] = int(reached.size());
    }
    listing = false;
}

// Adds the groups below `limit` that hold a name the name in `slot` may reach, reference names
// alone where only they are scored.
void CandidateFilter::addListed(int slot, int limit)
{
    const int placeLimit = limit * 2;
    for (int k = reachedStart[size_t(slot)]; k < reachedEnd[size_t(slot)]; ++k) {
        const int place = slotPlace[size_t(reached[size_t(k)])];
        if (place < placeLimit && (!referenceOnly || (place & 1)))
            addCandidate(place / 2);
    }
}

void CandidateFilter::addReachable(int slot, int position, int index, int limit)
{
    const int keyA = slotKey[size_t(slot)];
    ranked = false;
    levels.clear();
    bool byRarest = false, byPairs = false, byEdits = false;
    for (int keyB : reachableKeys[size_t(keyA)]) {
        const Plan &plan = planOf(keyA, keyB);
        if (plan.scan) {
            scanKey(slot, keyB, limit);
            continue;
        }
        byRarest = byRarest || plan.rarest;
        byPairs = byPairs || plan.listed;
        byEdits = byEdits || plan.edits;
        if (plan.prefix > 0)
            visitSharingPrefix(slot, keyB, plan.prefix, limit);
        if (plan.shared >= 0 && !plan.listed &&
            std::find(levels.begin(), levels.end(), plan.shared) == levels.end())
            levels.push_back(plan.shared);
    }
    for (int shared : levels)
        visitSharingMultiset(slot, shared, limit);
    if (byRarest)
        visitSharingRarest(slot, limit);
    if (byEdits)
        visitWithinOneEdit(slot, groupList[position]->names.at(index), limit);
    if (byPairs && !pairedNames.empty())
        for (int k = pairedStart[size_t(slot)]; k < pairedStart[size_t(slot) + 1]; ++k)
            visitFound(slot, pairedNames[size_t(k)], limit);
}

// Visits the names of keyB that may share enough units (or pairs) with A's name, read through or
// by the postings of its rarest items.
void CandidateFilter::scanKey(int slot, int keyB, int limit)
{
    rankItems(slot);
    const int keyA = slotKey[size_t(slot)];
    const int lo = bucketStart[size_t(keyB)];
    const int hi = bucketStart[size_t(keyB) + 1];
    const std::int16_t *need = &minCommon[pairOf(keyA, keyB) * kPrefixes];
    Visit visit{*this, slot, limit, need, std::min({keyA, keyB, 4}), slotMask[size_t(slot)]};
    if (type != SimilarityType::JaroWinkler) {
        visitSharing(visit, need[0], keyB, lo, hi, nullptr);
        return;
    }
    // Names with A's first unit, the only ones with a common prefix, need at least the least
    // that a prefix needs; the others must reach the floor without a prefix.
    const char16_t lead = slotLead[size_t(slot)];
    const auto first = slotLead.begin();
    const auto same = std::equal_range(first + lo, first + hi, lead);
    const int least = *std::min_element(need, need + visit.mostPrefix + 1);
    visitSharing(visit, least, keyB, int(same.first - first), int(same.second - first), nullptr);
    visitSharing(visit, need[0], keyB, lo, hi, &lead);
}

// About how many names a scan of keyB would read for A's name: the rarest items' postings within
// the key that every name sharing enough must hold one of, or the whole key.
long long CandidateFilter::scanCost(int slot, int keyB)
{
    rankItems(slot);
    const int keyA = slotKey[size_t(slot)];
    const int whole = namesWithKey(keyB);
    // A's key counts its items.
    const int mayMiss = keyA - minimumCommon(keyA, keyB, 0);
    long long cost = 0;
    int held = 0;
    for (size_t k = 0; k < rarest.size() && held <= mayMiss && cost < whole; ++k) {
        held += itemCount[size_t(rarest[k])];
        const auto [begin, end] = postingOfKey(itemClass[size_t(rarest[k])], keyB);
        cost += end - begin;
    }
    return held > mayMiss ? std::min<long long>(cost, whole) : whole;
}

// Visits the names of keyB whose first `prefix` units are A's, but those whose buckets show that
// they miss more of A's units than the longest prefix they may share lets them.
void CandidateFilter::visitSharingPrefix(int slot, int keyB, int prefix, int limit)
{
    const std::uint64_t high = ~std::uint64_t(0) << (16 * (4 - prefix));
    const std::uint64_t head = slotHead[size_t(slot)] & high;
    const int keyA = slotKey[size_t(slot)];
    const std::int16_t *need = &minCommon[pairOf(keyA, keyB) * kPrefixes];
    const int least = *std::min_element(need + prefix, need + std::min({keyA, keyB, 4}) + 1);
    const std::uint64_t mask = slotMask[size_t(slot)];
    const auto first = slotHead.begin() + bucketStart[size_t(keyB)];
    const auto last = slotHead.begin() + bucketStart[size_t(keyB) + 1];
    for (auto q = std::lower_bound(first, last, head); q != last && (*q & high) == head; ++q) {
        const int at = int(q - slotHead.begin());
        if (least <= 0 || mayShare(mask, slotMask[size_t(at)], keyA - least))
            visitFound(slot, at, limit);
    }
}

// The hashes of the multisets of `shared` items left of the name in `slot`, in `hashes`, their
// buckets asked for.
void CandidateFilter::hashMultisets(int slot, int shared)
{
    hashes.clear();
    forEachKey(slot, shared, [this](std::uint64_t hash) {
        hashes.push_back(hash);
        keys.prefetchBucket(hash);
    });
}

// Visits the names filed under a multiset of `shared` items left of A's, or, where that would
// read more names, scans the keys that look these multisets up.
void CandidateFilter::visitSharingMultiset(int slot, int shared, int limit)
{
    if (keys.empty())
        return;
    hashMultisets(slot, shared);
    visitFiledOrScan(keys, slot, limit, 0,
                     [shared](const Plan &plan) { return plan.shared == shared; });
}

// Dice: visits the names filed under three of the rarest pairs of A's name, as many as its plans
// need, or, where that would read more names, scans the keys that look these triples up. Triples
// are rarely shared by many names, so a scan is weighed only where their buckets are crowded, as
// they are where most names hold the same pairs (an alphabet of two letters).
void CandidateFilter::visitSharingRarest(int slot, int limit)
{
    hashes.clear();
    forEachRarestTriple(slot, rarestLooked[size_t(slotKey[size_t(slot)])], [&](std::uint64_t hash) {
        rarestSlots.prefetchBucket(hash);
        hashes.push_back(hash);
    });
    visitFiledOrScan(rarestSlots, slot, limit, kCrowdedBucket * (long long)hashes.size(),
                     [](const Plan &plan) { return plan.rarest; });
}

// Visits the names that `table` files under `hashes` (their buckets asked for already), or, where
// their buckets hold more than `weighedFrom` entries, scans the keys whose plans `served` picks
// if that would read fewer names. The look-ups go in stages, each over all the hashes, so that
// the loads of one stage wait for memory together: the buckets' starts, then their entries, then
// the summaries of the names whose tags match.
template <class Served>
void CandidateFilter::visitFiledOrScan(const HashedSlots &table, int slot, int limit,
                                       long long weighedFrom, Served served)
{
    long long inBuckets = 0;
    for (std::uint64_t hash : hashes) {
        table.prefetchEntries(hash);
        inBuckets += table.bucketSize(hash);
    }
    hits.clear();
    if (inBuckets <= weighedFrom) {
        collectHits(table);
        visitHits(slot, limit);
        return;
    }
    // A look-up costs a read that may lie anywhere for its bucket and for each name it finds; a
    // scan reads names one after the other, a read that costs far less. At most, every entry of
    // the buckets is a name found. Unless the buckets hold more entries than the scan would read
    // names, their entries are read first, and the look-ups weighed by the names their tags keep.
    constexpr long long kScanReadsPerKeyRead = 16;
    const long long lookUps = (long long)hashes.size();
    const long long scans = scanCostOf(slot, served, (lookUps + inBuckets) * kScanReadsPerKeyRead);
    bool byKeys = scans >= (lookUps + inBuckets) * kScanReadsPerKeyRead;
    if (byKeys || inBuckets <= scans) {
        collectHits(table);
        byKeys = scans >= (lookUps + (long long)hits.size()) * kScanReadsPerKeyRead;
    }
    if (!byKeys) {
        const int keyA = slotKey[size_t(slot)];
        for (int keyB : reachableKeys[size_t(keyA)])
            if (served(planOf(keyA, keyB)))
                scanKey(slot, keyB, limit);
        return;
    }
    visitHits(slot, limit);
}

// The slots that `table` files under `hashes`, in `hits`.
void CandidateFilter::collectHits(const HashedSlots &table)
{
    for (std::uint64_t hash : hashes)
        table.forEachSlot(hash, [this](int q) { hits.push_back(q); });
}

// Visits the names in `hits`, their summaries asked for all at once first.
void CandidateFilter::visitHits(int slot, int limit)
{
    for (int q : hits)
        __builtin_prefetch(&slots[size_t(q)]);
    for (int q : hits)
        visitFound(slot, q, limit);
}

// About how many names scanning the keys whose plans `served` picks would read for A's name,
// counted until it reaches `enough`.
template <class Served>
long long CandidateFilter::scanCostOf(int slot, Served served, long long enough)
{
    const int keyA = slotKey[size_t(slot)];
    long long scans = 0;
    for (int keyB : reachableKeys[size_t(keyA)]) {
        if (served(planOf(keyA, keyB)))
            scans += scanCost(slot, keyB);
        if (scans >= enough)
            break;
    }
    return scans;
}

// Adds the group of the name in slot q when the bound lets it reach the floor against A's name,
// whatever q's key.
void CandidateFilter::visitFound(int slot, int q, int limit)
{
    const int keyA = slotKey[size_t(slot)];
    const int keyB = slots[size_t(q)].key;
    addIfBounded(slot, q, limit, &minCommon[pairOf(keyA, keyB) * kPrefixes],
                 std::min({keyA, keyB, 4}));
}

// Adds the group of the name in slot q when it lies below the limit and shares with A's name the
// items that need[p] asks for the prefix p that they share, up to mostPrefix units.
void CandidateFilter::addIfBounded(int slot, int q, int limit, const std::int16_t *need,
                                   int mostPrefix)
{
    if (listing) {
        if (q != slot && mayReach(slot, q, need, mostPrefix))
            reached.push_back(q);
        return;
    }
    const int pos = slots[size_t(q)].position;
    if (pos >= limit || (referenceOnly && !(slots[size_t(q)].flags & kReference)))
        return;
    if (mayReach(slot, q, need, mostPrefix))
        addCandidate(pos);
}

// Jaro-Winkler: how many of their first units, up to `most`, the names in slots a and b may
// share; 0 for the other measures.
inline int CandidateFilter::prefixOf(int a, int b, int most) const
{
    return type == SimilarityType::JaroWinkler
               ? commonPrefix(slots[size_t(a)].firstUnits, slots[size_t(b)].firstUnits, most)
               : 0;
}

// Whether the names in slots a and b share the items that need[p] asks for the prefix p that
// they share, up to mostPrefix units.
inline bool CandidateFilter::mayReach(int a, int b, const std::int16_t *need, int mostPrefix) const
{
    const int required = need[prefixOf(a, b, mostPrefix)];
    return required <= 0 || sharedItems(a, b) >= required;
}

// Visits, among the slots lo .. hi - 1, every name that may share `required` items with A (units,
// or pairs for Dice). Such a name misses at most k = |A| - required of A's items. A name that has
// none of a set of A's distinct items misses every occurrence of them; so once the rarest items
// chosen occur more than k times in A, every such name has one of them and lies in one of their
// postings. When they cannot (required 0 or less), every slot is visited. With `skipLead`, names
// starting with that unit are passed over (they were visited already). Most of the time goes to
// counting the marks a name lacks.
WITH_BIT_COUNTS void CandidateFilter::visitSharing(Visit &visit, int required, int keyB, int lo,
                                                   int hi, const char16_t *skipLead)
{
    const int total = slotKey[size_t(visit.slot)]; // A's items, as its key counts them
    // No two names share more items than either holds: none can share more than that, as the
    // names without A's first unit cannot where only a common prefix lets a pair reach the floor.
    if (required > std::min(total, keyB))
        return;
    const int mayMiss = total - required;
    size_t chosen = 0;
    int held = 0;
    while (chosen < rarest.size() && held <= mayMiss)
        held += itemCount[size_t(rarest[chosen++])];
    // The chosen postings within lo .. hi - 1; when they hold more slots than the range itself,
    // the range is read straight through instead.
    struct Range
    {
        int begin, end;
    };
    Range ranges[kMaxKey];
    int inRanges = 0;
    // A short range is read through at once: finding the postings' parts would cost more.
    constexpr int kShortRange = 64;
    if (held > mayMiss && hi - lo >= kShortRange) {
        const bool wholeKey =
            lo == bucketStart[size_t(keyB)] && hi == bucketStart[size_t(keyB) + 1];
        for (size_t k = 0; k < chosen; ++k) {
            const auto [begin, end] = postingOfKey(itemClass[size_t(rarest[k])], keyB);
            auto from = postingSlots.begin() + begin;
            auto to = postingSlots.begin() + end;
            if (!wholeKey) {
                from = std::lower_bound(from, to, lo);
                to = std::lower_bound(from, to, hi);
            }
            ranges[k] = {int(from - postingSlots.begin()), int(to - postingSlots.begin())};
            inRanges += int(to - from);
        }
    }
    if (held <= mayMiss || hi - lo < kShortRange || inRanges >= hi - lo) {
        for (int q = lo; q < hi; ++q)
            if (mayShare(visit.mask, slotMask[size_t(q)], mayMiss) &&
                (!skipLead || slotLead[size_t(q)] != *skipLead))
                visit(q);
        return;
    }
    for (size_t k = 0; k < chosen; ++k) {
        for (int at = ranges[k].begin; at < ranges[k].end; ++at) {
            const int q = postingSlots[size_t(at)];
            if (!mayShare(visit.mask, slotMask[size_t(q)], mayMiss))
                continue;
            if (!skipLead || slotLead[size_t(q)] != *skipLead)
                visit(q);
        }
    }
}

// A bucket that A has and B lacks loses at least one of A's units, and one that A has twice and
// B at most once loses one more; so a name that may miss at most `mayMiss` units lacks at most
// that many of these marks.
bool CandidateFilter::mayShare(std::uint64_t maskA, std::uint64_t maskB, int mayMiss)
{
    const std::uint64_t lacking = maskA & ~maskB;
    if (mayMiss <= 0)
        return lacking == 0;
    std::uint64_t x = lacking - ((lacking >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56) <= mayMiss;
}

void CandidateFilter::Visit::operator()(int q)
{
    filter.addIfBounded(slot, q, limit, need, mostPrefix);
}

void CandidateFilter::merged(int from, int into, int last)
{
    if (mode != Mode::Bounded)
        return;
    for (int slot = groupAt[size_t(from)].head; slot >= 0; slot = slots[size_t(slot)].next) {
        slots[size_t(slot)].position = into;
        slots[size_t(slot)].flags &= std::uint8_t(~kReference);
        if (listsNames)
            slotPlace[size_t(slot)] = into * 2;
    }
    if (groupAt[size_t(from)].head >= 0) {
        if (groupAt[size_t(into)].tail < 0)
            groupAt[size_t(into)].head = groupAt[size_t(from)].head;
        else
            slots[size_t(groupAt[size_t(into)].tail)].next = groupAt[size_t(from)].head;
        groupAt[size_t(into)].tail = groupAt[size_t(from)].tail;
    }
    if (last != from) {
        groupAt[size_t(from)].head = groupAt[size_t(last)].head;
        groupAt[size_t(from)].tail = groupAt[size_t(last)].tail;
        for (int slot = groupAt[size_t(from)].head; slot >= 0; slot = slots[size_t(slot)].next) {
            slots[size_t(slot)].position = from;
            if (listsNames)
                slotPlace[size_t(slot)] = from * 2 + (slotPlace[size_t(slot)] & 1);
        }
    }
    groupAt[size_t(last)].head = groupAt[size_t(last)].tail = -1;
}
