#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// 128 bits that stand for a value's bytes: equal bytes give equal fingerprints, and two
// different values share one with odds of about 1 in 2^128. Never all zero.
struct Fingerprint
{
    uint64_t a = 0, b = 0;

    bool operator==(const Fingerprint &o) const { return a == o.a && b == o.b; }
    bool operator!=(const Fingerprint &o) const { return !(*this == o); }
};

Fingerprint fingerprintOf(const void *bytes, std::size_t n);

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

// A set of fingerprints, of which it keeps 104 bits, in 12 bytes a slot with at most seven
// slots in eight taken: 256 shards by a fingerprint's top byte, each an open-addressing
// table that keeps a 16-bit tag of each fingerprint apart from 80 more of its bits. A search
// runs over the tags, which are few and close together, and reads the other bits only where
// a tag matches. Two fingerprints that differ only in the bits not kept count as one.
// A shard grows by a quarter at a time, and only a shard's old table is held beyond the
// tables while it grows. Fingerprints known to be new may instead be listed, in 16 bytes
// each, until the first search.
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
    std::size_t size() const { return size_; }
    // The bytes that the shards' tables and the list take.
    std::size_t bytes() const;

private:
    // The bits of a fingerprint that the table keeps besides its shard and tag: its first
    // half, which chooses the slot, and the low 16 bits of the second.
    struct Rest
    {
        uint16_t words[5];

        bool operator==(const Rest &o) const { return std::memcmp(words, o.words, 10) == 0; }
    };
    struct Shard
    {
        Pages memory;             // the tags, then the rests
        uint16_t *tags = nullptr; // 0: an empty slot
        Rest *rests = nullptr;
        std::size_t capacity = 0;
        std::size_t size = 0;
        std::size_t listed = 0; // of the fingerprints in the list
    };
    static constexpr int kShards = 256;
    static constexpr std::size_t kListBlock = 1 << 14;

    static Rest restOf(const Fingerprint &f);
    static uint64_t aOf(const Rest &rest);
    // Puts the fingerprint into the first empty slot from its own on.
    static void place(Shard &shard, uint16_t tag, const Rest &rest);
    // Moves the shard's fingerprints into a table of the given capacity.
    static void grow(Shard &shard, std::size_t capacity);
    // Moves the listed fingerprints into the tables, each grown once to hold its own.
    void placeListed();

    std::vector<Shard> shards_;
    std::vector<Pages> list_; // blocks of kListBlock fingerprints
    std::size_t listed_ = 0;
    std::size_t size_ = 0;
};
