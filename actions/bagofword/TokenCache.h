#pragma once

#include <cstdint>
#include <vector>

// Remembers an integer for each distinct byte string: an open-addressing hash table whose keys
// are copied into one growing arena. Used in front of the word dictionary, so that a token met
// again is neither stemmed nor looked up in the tree a second time.
class TokenCache
{
public:
    static constexpr int missing = -1;

    // The value stored for bytes[0, length), or missing.
    int find(const char *bytes, int length) const;
    // Stores value (not missing) for a string that find() has just reported missing.
    void add(const char *bytes, int length, int value);

private:
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t length;
        std::uint64_t offset;
        int value = missing;
    };

    static std::uint32_t hashOf(const char *bytes, int length);
    const Slot *slotFor(const char *bytes, int length, std::uint32_t hash) const;
    void grow();

    std::vector<Slot> slots;
    std::vector<char> arena;
    std::size_t used = 0;
};
