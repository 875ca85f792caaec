#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

// Slots filed under 64-bit hashes: a table of buckets by the high bits of the hash. Each entry is
// one 32-bit word, the slot in its low bits and, above them, the bits of the hash just below the
// bucket's, its tag, so that a look-up passes over the entries of most other hashes without
// reading their slots. The entries of one bucket lie together, in the order they were filed. A
// look-up hands out every slot filed under the hash, and rarely one filed under another hash that
// agrees with it in the bucket's and the tag's bits: callers take a slot as a hint, never as a
// proof.
//
// Memory: 4 bytes an entry, and 4 for a bucket's start, one for every four to eight entries.
class HashedSlots
{
public:
    // Files the slots, all below `slots`, that `forEachFiled(file)` hands to `file(slot, hash)`,
    // `filed` entries in all; it is called twice and must hand the same both times. False,
    // leaving the table empty, when there are more entries than an int counts.
    template <class ForEachFiled>
    bool build(int slots, long long filed, ForEachFiled &&forEachFiled)
    {
        start.clear();
        entries.clear();
        if (filed <= 0)
            return true;
        if (filed >= INT_MAX)
            return false;
        int bits = 1;
        while (bits < 31 && (8ll << bits) < filed)
            ++bits;
        shift = 64 - bits;
        slotBits = 1;
        while (slotBits < 31 && (1ll << slotBits) < slots)
            ++slotBits;
        start.assign((size_t(1) << bits) + 1, 0);
        forEachFiled([this](int, std::uint64_t hash) { ++start[bucketOf(hash) + 1]; });
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        // Each bucket's start moves to its end as it fills, then every start takes its place back.
        entries.resize(size_t(filed));
        forEachFiled([this](int slot, std::uint64_t hash) {
            entries[start[bucketOf(hash)]++] = tagOf(hash) << slotBits | std::uint32_t(slot);
        });
        for (size_t k = start.size() - 1; k > 0; --k)
            start[k] = start[k - 1];
        start[0] = 0;
        return true;
    }

    bool empty() const { return entries.empty(); }

    // Ask for the memory that a look-up of `hash` reads: its bucket, then, once that has come, its
    // entries. Look-ups that ask for each step before the next wait for it together.
    void prefetchBucket(std::uint64_t hash) const
    {
        if (!empty())
            __builtin_prefetch(&start[bucketOf(hash)]);
    }
    void prefetchEntries(std::uint64_t hash) const
    {
        if (!empty())
            // A bucket past the last entry starts at the end: its address, never an element.
            __builtin_prefetch(entries.data() + start[bucketOf(hash)]);
    }

    // The entries in the bucket of `hash`, its own and those of other hashes.
    int bucketSize(std::uint64_t hash) const
    {
        if (empty())
            return 0;
        const size_t bucket = bucketOf(hash);
        return int(start[bucket + 1] - start[bucket]);
    }

    // Calls each(slot) for the slots filed under `hash`.
    template <class Each> void forEachSlot(std::uint64_t hash, Each &&each) const
    {
        if (empty())
            return;
        const size_t bucket = bucketOf(hash);
        const std::uint32_t tag = tagOf(hash);
        const std::uint32_t slotPart = ~(~std::uint32_t(0) << slotBits);
        for (std::uint32_t k = start[bucket]; k < start[bucket + 1]; ++k)
            if (entries[k] >> slotBits == tag)
                each(int(entries[k] & slotPart));
    }

private:
    size_t bucketOf(std::uint64_t hash) const { return size_t(hash >> shift); }
    // The bits of `hash` just below those of its bucket, as many as an entry leaves for them.
    std::uint32_t tagOf(std::uint64_t hash) const
    {
        return std::uint32_t(hash >> (shift - (32 - slotBits))) & (~std::uint32_t(0) >> slotBits);
    }

    std::vector<std::uint32_t> start; // bucket b: entries[start[b] .. start[b + 1] - 1]
    std::vector<std::uint32_t> entries;
    int shift = 64;
    int slotBits = 0;
};
