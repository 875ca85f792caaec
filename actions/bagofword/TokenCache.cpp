/*
 * Maps byte strings to integers by open addressing with linear probing. find() and add() both hash
 * the bytes and let slotFor() walk from the hash's home slot to a match or to the first empty
 * slot. add() first lets grow() keep the table at most half full, so each walk meets an empty slot
 * and ends. Keys too long for a slot go to the arena and are reached by offset, which stays right
 * when the arena reallocates.
 */
#include "TokenCache.h"

#include <cstdint>
#include <cstring>

namespace {

// Up to eight bytes as one little-endian word, without reading past the end.
inline std::uint64_t loadTail(const char *bytes, int n)
{
    std::uint64_t word = 0;
    for (int i = 0; i < n; ++i)
        word |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return word;
}

inline std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

} // namespace

std::uint32_t TokenCache::hashOf(const char *bytes, int length)
{
    // The length is part of the seed because loadTail() pads with zero bits: "a" and "a" plus a
    // zero byte load the same tail word.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(length);
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = mix(h, word);
    }
    return std::uint32_t(mix(h, loadTail(bytes + i, length - i)));
}

const char *TokenCache::keyOf(const Slot &slot) const
{
    if (slot.length <= inlineBytes)
        return slot.key;
    std::uint32_t offset;
    std::memcpy(&offset, slot.key, sizeof offset);
    return arena.data() + offset;
}

inline bool TokenCache::holds(const Slot &slot, const char *bytes, std::uint32_t length,
                              std::uint32_t hash) const
{
    if (slot.hash != hash || slot.length != length)
        return false;
    const char *key = keyOf(slot);
    for (std::uint32_t i = 0; i < length; ++i)
        if (key[i] != bytes[i])
            return false;
    return true;
}

// The slot that holds the string, or the empty slot where it would go.
inline TokenCache::Slot &TokenCache::slotFor(const char *bytes, int length,
                                             std::uint32_t hash) const
{
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = table[i];
        if (slot.value == missing || holds(slot, bytes, std::uint32_t(length), hash))
            return slot;
    }
}

int TokenCache::find(const char *bytes, int length) const
{
    if (table.empty())
        return missing;
    return slotFor(bytes, length, hashOf(bytes, length)).value;
}

void TokenCache::add(const char *bytes, int length, int value)
{
    if (std::uint32_t(length) > inlineBytes && arena.size() + std::size_t(length) > UINT32_MAX) {
        complete = false; // such a token is stemmed and looked up every time
        return;
    }
    // Growing comes before slotFor(): it replaces the table, which would leave a slot reference
    // dangling, and an empty table has no slot to probe. With 1024 slots, the 513th string doubles
    // the table.
    if ((used + 1) * 2 > table.size())
        grow();
    const std::uint32_t hash = hashOf(bytes, length);
    Slot &slot = slotFor(bytes, length, hash);
    if (slot.value == missing)
        ++used;
    slot.hash = hash;
    slot.length = std::uint32_t(length);
    slot.value = value;
    if (std::uint32_t(length) <= inlineBytes) {
        std::memcpy(slot.key, bytes, std::size_t(length));
    } else {
        const auto offset = std::uint32_t(arena.size());
        std::memcpy(slot.key, &offset, sizeof offset);
        arena.insert(arena.end(), bytes, bytes + length);
    }
}

void TokenCache::grow()
{
    std::vector<Slot> old(table.empty() ? 1024 : table.size() * 2);
    old.swap(table);
    // The size is 1024 doubled some number of times, a power of two, so the mask picks a valid
    // index.
    mask = table.size() - 1;
    for (const Slot &slot : old) {
        if (slot.value == missing)
            continue;
        // The stored strings are distinct, so the kept hash and a search for an empty slot
        // suffice; no key is compared.
        std::size_t i = slot.hash & mask;
        while (table[i].value != missing)
            i = (i + 1) & mask;
        table[i] = slot;
    }
}
