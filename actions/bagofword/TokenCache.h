#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Remembers an integer for each distinct byte string: an open-addressing hash table whose keys
// are kept in the table (or, when long, in one growing arena). Used in front of the word
// dictionary, so that a token met again is neither stemmed nor looked up in the tree again.
class TokenCache
{
public:
    static constexpr int missing = -1;

    // The value stored for bytes[0, length), or missing.
    int find(const char *bytes, int length) const;
    // Stores value (not missing) for a string that find() has just reported missing.
    void add(const char *bytes, int length, int value);
    // False once a string could not be stored (its key would not fit the arena).
    bool isComplete() const { return complete; }

    // Calls f(bytes, length, value) for every string stored, in no particular order.
    template <class F> void forEach(F f) const
    {
        for (const Slot &slot : table)
            if (slot.value != missing)
                f(keyOf(slot), int(slot.length), slot.value);
    }

private:
    // A slot is half a cache line; keys of up to inlineBytes bytes live in it.
    static constexpr std::uint32_t inlineBytes = 20;
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t length;
        int value = missing;
        char key[inlineBytes]; // the key, or the arena offset of a longer one
    };

    static std::uint32_t hashOf(const char *bytes, int length);
    const char *keyOf(const Slot &slot) const;
    bool holds(const Slot &slot, const char *bytes, std::uint32_t length, std::uint32_t hash) const;
    Slot &slotFor(const char *bytes, int length, std::uint32_t hash) const;
    void grow();

    mutable std::vector<Slot> table;
    std::size_t mask = 0;
    std::size_t used = 0;
    std::vector<char> arena;
    bool complete = true;
};
