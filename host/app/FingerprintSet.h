#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 128 bits that stand for a value's bytes: equal bytes give equal fingerprints, and two
// different values share one with odds of about 1 in 2^128. Never all zero.
struct Fingerprint
{
    uint64_t a = 0, b = 0;

    bool operator==(const Fingerprint &o) const { return a == o.a && b == o.b; }
    bool operator!=(const Fingerprint &o) const { return !(*this == o); }
};

// The secret that the hash starts from. Whoever does not know it cannot choose values that
// share a fingerprint, so the odds above hold for any values, chosen or not.
struct FingerprintKey
{
    uint64_t a = 0, b = 0; // the key's first and last eight bytes, as little-endian words

    // A key drawn from the system's source of random bytes; false, with errno, when it gives
    // none.
    static bool draw(FingerprintKey *key);
};

// The bytes' fingerprint: SipHash-2-4 of them under the key, in its 128-bit form.
Fingerprint fingerprintOf(FingerprintKey key, const void *bytes, std::size_t n);
// The same hash in its 64-bit form, the one whose known answers its authors give.
uint64_t sipHash64(FingerprintKey key, const void *bytes, std::size_t n);

// Zeroed memory straight from the system, all its pages taken at once, and given back to it
// when let go: a table that grows leaves no freed copy of itself in the heap, to slow the
// heap's other work or to stay in memory. Throws std::bad_alloc when there is none.
class Pages
{
public:
    Pages() = default;
    explicit Pages(std::size_t bytes);
    Pages(Pages &&other) noexcept;
    Pages &operator=(Pages &&other) noexcept;
    ~Pages();

    void *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void *data_ = nullptr;
    std::size_t size_ = 0;
};

// A set of fingerprints, of which it keeps 72 bits: 256 shards by a fingerprint's top byte,
// each an open-addressing table of 8-byte slots that holds another 64 of its bits, with at
// most seven slots in eight taken. A search reads one slot after another from the one the
// bits choose, and so mostly one cache line. Two fingerprints that differ only in the bits not
// kept count as one. A shard doubles when it is full, and only a shard's old table is held
// beyond the tables while it grows. Fingerprints known to be new may instead be listed, in
// 16 bytes each, until the first search.
class FingerprintSet
{
public:
    FingerprintSet();
    ~FingerprintSet();

    // Adds f; false when it was there already.
    bool insert(const Fingerprint &f);
    // Adds f, which the caller knows to be new, before any insert(): it is noted at the end
    // of a list, which goes into the tables at the first insert().
    void append(const Fingerprint &f);
    // Asks for the memory that an insert(f) soon after will read first, so that the work
    // between the two hides the wait for it.
    void prefetch(const Fingerprint &f) const;
    std::size_t size() const { return size_; }
    // The bytes that the shards' tables and the list take.
    std::size_t bytes() const;

private:
    struct Shard
    {
        Pages memory;
        uint64_t *words = nullptr; // a slot each; 0: an empty slot
        std::size_t capacity = 0;  // a power of two
        int shift = 64;            // a word's slot is word >> shift
        std::size_t size = 0;
    };
    static constexpr int kShards = 256;
    static constexpr std::size_t kFirstCapacity = 512; // a page
    static constexpr std::size_t kListBlock = 1 << 14;

    // The shard of f: the one that the top byte of its second half chooses.
    Shard &shardOf(const Fingerprint &f) { return shards_[f.b >> 56]; }
    const Shard &shardOf(const Fingerprint &f) const { return shards_[f.b >> 56]; }
    // The bits of f that a slot keeps, never 0. Its top bits choose its slot.
    static uint64_t wordOf(const Fingerprint &f) { return f.a != 0 ? f.a : 1; }
    // Puts the word into the first empty slot from its own on.
    static void place(Shard &shard, uint64_t word);
    // The same, after the shard has doubled when it is full.
    static void add(Shard &shard, uint64_t word);
    // Moves the shard's fingerprints into a table of the given capacity, a power of two.
    static void grow(Shard &shard, std::size_t capacity);
    // Moves the listed fingerprints into the tables.
    void placeListed();

    std::vector<Shard> shards_;
    std::vector<Pages> list_; // blocks of kListBlock fingerprints
    std::size_t listed_ = 0;
    std::size_t size_ = 0;
};
