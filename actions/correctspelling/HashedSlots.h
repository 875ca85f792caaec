#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

// Slots filed under 64-bit hashes: a table of buckets by the high bits of the hash, each entry
// with the low 32 bits beside its slot, so that a look-up passes over the entries of other
// hashes without reading their slots. The entries of one bucket lie together, in the order they
// were filed. A look-up hands out every slot filed under the hash, and rarely one filed under
// another hash with the same bits: callers take a slot as a hint, never as a proof.
//
// Memory: 8 bytes an entry, and 4 for every four entries or fewer.
class HashedSlots
{
public:
    // Files what `forEachFiled(file)` hands to `file(slot, hash)`, `filed` entries in all; it is
    // called twice and must hand the same both times. False, leaving the table empty, when there
    // are more entries than an int counts.
    template <class ForEachFiled> bool build(long long filed, ForEachFiled &&forEachFiled)
    {
        start.clear();
        entries.clear();
        if (filed <= 0)
            return true;
        if (filed >= INT_MAX)
            return false;
        int bits = 1;
        while (bits < 31 && (4ll << bits) < filed)
            ++bits;
        shift = 64 - bits;
        start.assign((size_t(1) << bits) + 1, 0);
        forEachFiled([this](int, std::uint64_t hash) { ++start[bucketOf(hash) + 1]; });
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        // Each bucket's start moves to its end as it fills, then every start takes its place back.
        entries.resize(size_t(filed));
        forEachFiled([this](int slot, std::uint64_t hash) {
            entries[size_t(start[bucketOf(hash)]++)] = {slot, std::uint32_t(hash)};
        });
        for (size_t k = start.size() - 1; k > 0; --k)
            start[k] = start[k - 1];
        start[0] = 0;
        return true;
    }

    bool empty() const { return entries.empty(); }

    // Ask for the memory that a look-up of `hash` reads: its bucket, then, once that has come, its
    // entries. Look-ups that ask for each step before the next waits for it together.
    void prefetchBucket(std::uint64_t hash) const
    {
        if (!empty())
            __builtin_prefetch(&start[bucketOf(hash)]);
    }
    void prefetchEntries(std::uint64_t hash) const
    {
        if (!empty())
            __builtin_prefetch(&entries[size_t(start[bucketOf(hash)])]);
    }

    // Calls each(slot) for the slots filed under `hash`.
    template <class Each> void forEachSlot(std::uint64_t hash, Each &&each) const
    {
        if (empty())
            return;
        const size_t bucket = bucketOf(hash);
        for (int k = start[bucket]; k < start[bucket + 1]; ++k)
            if (entries[size_t(k)].tag == std::uint32_t(hash))
                each(entries[size_t(k)].slot);
    }

private:
    struct Entry
    {
        int slot;
        std::uint32_t tag; // the low bits of the hash
    };

    size_t bucketOf(std::uint64_t hash) const { return size_t(hash >> shift); }

    std::vector<int> start; // the entries of bucket b: entries[start[b] .. start[b + 1] - 1]
    std::vector<Entry> entries;
    int shift = 64;
};
