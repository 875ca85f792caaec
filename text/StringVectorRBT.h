#pragma once

#include <cstddef>
#include <cstdint>

// A set of distinct byte strings, each given a dense index in the order in which it was first
// inserted (0, 1, 2, ...). Lookups go through a red-black tree ordered by unsigned byte
// comparison (a prefix is smaller). Strings and tree nodes live in a chain of chunks taken from
// the allocator; nothing is ever moved or removed one by one, so a pointer returned by
// getString() stays valid until clear() or destruction. Not thread-safe: one owner, one thread.
class StringVectorRBT
{
public:
    // Results of insert() besides the index of an equal string already stored.
    enum InsertResult : int
    {
        Added = -1,       // the string was new; its index is count() - 1
        OverLimit = -2,   // it needed a chunk that would take the total past maxBytes
        OutOfMemory = -3, // the allocation of a new chunk failed; nothing was stored
    };

    using Allocator = void *(*)(std::size_t);

    // Every chunk has chunkSize bytes; maxBytes caps the total of all chunks (zero or negative:
    // no cap). A non-zero nodeHint makes the store one chunk of nodeHint bytes of text plus room
    // for maxBytes nodes, and caps it there. A string that cannot fit in an empty chunk gets a
    // chunk of its own, just large enough. Chunk buffers come from allocate (freed with free()).
    StringVectorRBT(int chunkSize, int maxBytes, int nodeHint, Allocator allocate = nullptr);
    ~StringVectorRBT();

    StringVectorRBT(const StringVectorRBT &) = delete;
    StringVectorRBT &operator=(const StringVectorRBT &) = delete;

    // Adds s (NUL-terminated) unless an equal string is stored: the index of the equal string,
    // or one of the InsertResult values.
    int insert(const char *s);
    // The same for the first length bytes of s. s[length] must be writable: it holds a NUL for
    // the time of the call and gets its byte back afterwards.
    int insert(char *s, int length);

    // Index of the stored string equal to s, or -1.
    int find(const char *s) const;
    // The string of index i, 0 <= i < count().
    const char *getString(int i) const;

    int count() const { return stored; }
    std::int64_t bytesAllocated() const { return allocated; }

    // Frees every chunk. The store is then empty; inserting again starts a new chain.
    void clear();

    // For tests: true when the tree obeys the red-black rules and its order.
    bool isBalanced() const;

private:
    struct StringNode
    {
        std::int32_t index;
        StringNode *right;
        StringNode *left;
        const char *string;
        std::uint8_t red;
    };

    struct StringChunk
    {
        std::int32_t nodeCount;
        std::int32_t firstIndex;
        char *buffer;
        StringChunk *next;
        std::size_t size;
    };

    int insertNode(StringNode **link, const char *s, bool rightSide);
    int storeString(const char *s, StringNode **node);
    StringChunk *appendChunk(std::size_t size);
    StringNode *placeString(StringChunk *chunk, const char *s, std::size_t n);
    int checkSubtree(const StringNode *h, const char *low, const char *high) const;

    std::int32_t stored = 0;
    std::int64_t allocated = 0;
    StringChunk *firstChunk = nullptr;
    StringChunk *lastChunk = nullptr;
    mutable StringChunk *cachedChunk = nullptr;
    StringNode *root = nullptr;
    char *lowWater = nullptr;
    std::size_t chunkSize;
    std::int64_t maxBytes;
    Allocator allocate;
};
