#include "TokenCache.h"

#include <cstring>

std::uint32_t TokenCache::hashOf(const char *bytes, int length)
{
    std::uint32_t hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    return hash;
}

// The slot that holds the string, or the empty slot where it would go.
const TokenCache::Slot *TokenCache::slotFor(const char *bytes, int length, std::uint32_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots[i];
        if (slot.value == missing)
            return &slot;
        if (slot.hash == hash && slot.length == std::uint32_t(length) &&
            std::memcmp(arena.data() + slot.offset, bytes, std::size_t(length)) == 0)
            return &slot;
    }
}

int TokenCache::find(const char *bytes, int length) const
{
    if (slots.empty())
        return missing;
    return slotFor(bytes, length, hashOf(bytes, length))->value;
}

void TokenCache::add(const char *bytes, int length, int value)
{
    if ((used + 1) * 2 > slots.size())
        grow();
    const std::uint32_t hash = hashOf(bytes, length);
    auto *slot = const_cast<Slot *>(slotFor(bytes, length, hash));
    if (slot->value == missing)
        ++used;
    slot->hash = hash;
    slot->length = std::uint32_t(length);
    slot->offset = arena.size();
    slot->value = value;
    arena.insert(arena.end(), bytes, bytes + length);
}

void TokenCache::grow()
{
    std::vector<Slot> old(slots.empty() ? 1024 : slots.size() * 2);
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.value == missing)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].value != missing)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
}
