/*
 * Stores distinct C strings, numbers them in order of arrival and finds them by text or by number.
 * A chunk's buffer is filled from both ends: nodes grow up from its start, string bytes grow down
 * from its end to lowWater. The nodes of all chunks form one red-black tree in strcmp order. An
 * insertion descends this tree, stores the string at the empty link it reaches and repairs the
 * colours on the way back. Nodes and strings never move, so links stay valid until clear() frees
 * everything at once.
 */
#include "StringVectorRBT.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t nodeAlign = alignof(void *);

std::size_t roundUp(std::size_t n)
{
    return (n + nodeAlign - 1) / nodeAlign * nodeAlign;
}

template <typename Node> bool isRed(const Node *h)
{
    return h && h->red;
}

// Needs a left child. Colours are left alone: the caller sets them and links the returned node in
// place of h.
template <typename Node> Node *rotateRight(Node *h)
{
    Node *x = h->left;
    h->left = x->right;
    x->right = h;
    return x;
}

template <typename Node> Node *rotateLeft(Node *h)
{
    Node *x = h->right;
    h->right = x->left;
    x->left = h;
    return x;
}

} // namespace

StringVectorRBT::StringVectorRBT(int chunkSize, int maxBytes, int nodeHint, Allocator allocate)
    : chunkSize(chunkSize > 0 ? std::size_t(chunkSize) : 0), maxBytes(maxBytes),
      allocate(allocate ? allocate : std::malloc)
{
    // With a hint, maxBytes counts nodes and the hint is the room for their text. The first chunk
    // then takes the whole limit, so a string that does not fit in it gives OverLimit.
    if (nodeHint != 0) {
        const std::int64_t nodes = maxBytes > 0 ? maxBytes : 0;
        const std::int64_t size = std::int64_t(nodeHint) + nodes * std::int64_t(sizeof(StringNode));
        this->chunkSize = size > 0 ? std::size_t(size) : 0;
        this->maxBytes = size;
    }
    if (!appendChunk(this->chunkSize))
        std::fputs("No more memory for stringVector!\n", stderr);
}

StringVectorRBT::~StringVectorRBT()
{
    clear();
}

void StringVectorRBT::clear()
{
    for (StringChunk *chunk = firstChunk; chunk;) {
        StringChunk *next = chunk->next;
        // The nodes lie inside the buffer and go with it. An allocator passed to the constructor
        // must therefore return memory that std::free accepts.
        std::free(chunk->buffer);
        delete chunk;
        chunk = next;
    }
    firstChunk = lastChunk = cachedChunk = nullptr;
    root = nullptr;
    lowWater = nullptr;
    stored = 0;
    allocated = 0;
}

StringVectorRBT::StringChunk *StringVectorRBT::appendChunk(std::size_t size)
{
    auto *chunk = new (std::nothrow) StringChunk{0, stored, nullptr, nullptr, size};
    if (!chunk)
        return nullptr;
    // Asks for at least one byte, as malloc(0) may return null without having failed.
    chunk->buffer = static_cast<char *>(allocate(size ? size : 1));
    if (!chunk->buffer) {
        delete chunk;
        return nullptr;
    }
    if (lastChunk)
        lastChunk->next = chunk;
    else
        firstChunk = cachedChunk = chunk;
    lastChunk = chunk;
    lowWater = chunk->buffer + size;
    allocated += std::int64_t(size);
    return chunk;
}

StringVectorRBT::StringNode *StringVectorRBT::placeString(StringChunk *chunk, const char *s,
                                                          std::size_t n)
{
    // The caller has made sure that the node and the n bytes, terminator included, fit.
    lowWater -= n;
    std::memcpy(lowWater, s, n);
    auto *node = reinterpret_cast<StringNode *>(chunk->buffer) + chunk->nodeCount;
    *node = StringNode{chunk->firstIndex + chunk->nodeCount, nullptr, nullptr, lowWater, 1};
    ++chunk->nodeCount;
    ++stored;
    return node;
}

int StringVectorRBT::storeString(const char *s, StringNode **node)
{
    *node = nullptr;
    const std::size_t n = std::strlen(s) + 1;
    if (lastChunk) {
        // The end of the node array with the new node already counted.
        const char *nodeEnd =
            lastChunk->buffer + (std::size_t(lastChunk->nodeCount) + 1) * sizeof(StringNode);
        // The order test comes first because a negative difference would turn into a huge unsigned
        // number.
        if (nodeEnd <= lowWater && std::size_t(lowWater - nodeEnd) >= n) {
            *node = placeString(lastChunk, s, n);
            return Added;
        }
    }
    const std::size_t need = roundUp(sizeof(StringNode) + n);
    const std::size_t size = need > chunkSize ? need : chunkSize;
    // The limit applies to the bytes reserved for chunks, not to those in use; 0 or less means no
    // limit.
    if (maxBytes > 0 && allocated + std::int64_t(size) > maxBytes)
        return OverLimit;
    StringChunk *chunk = appendChunk(size);
    if (!chunk) {
        std::fputs("No more memory for StringVectorRBT!\n", stderr);
        return OutOfMemory;
    }
    *node = placeString(chunk, s, n);
    return Added;
}

// Returns the index of a string already present, otherwise the result of storeString. rightSide
// tells whether h hangs to the right of its parent.
int StringVectorRBT::insertNode(StringNode **link, const char *s, bool rightSide)
{
    StringNode *h = *link;
    if (!h) {
        StringNode *node;
        const int result = storeString(s, &node);
        if (node)
            *link = node;
        return result;
    }
    // Splits a node with two red children on the way down, which keeps the black height. If h's
    // parent is red too, the callers repair that as the recursion returns.
    if (isRed(h->left) && isRed(h->right)) {
        h->red = 1;
        h->left->red = 0;
        h->right->red = 0;
    }
    const int order = std::strcmp(s, h->string);
    if (order == 0)
        return h->index;
    int result;
    if (order < 0) {
        result = insertNode(&h->left, s, false);
        // A red pair that bends inwards is straightened here, so that the grandparent's single
        // rotation below can resolve it.
        if (isRed(h) && isRed(h->left) && rightSide)
            h = rotateRight(h);
        if (isRed(h->left) && isRed(h->left->left)) {
            h = rotateRight(h);
            h->red = 0;
            h->right->red = 1;
        }
    } else {
        result = insertNode(&h->right, s, true);
        if (isRed(h) && isRed(h->right) && !rightSide)
            h = rotateLeft(h);
        // Inserting "a", "b", "c" in turn puts two reds in a row under "a"; the rotation makes "b"
        // the black top with "a" and "c" red.
        if (isRed(h->right) && isRed(h->right->right)) {
            h = rotateLeft(h);
            h->red = 0;
            h->left->red = 1;
        }
    }
    *link = h;
    return result;
}

int StringVectorRBT::insert(const char *s)
{
    const int result = insertNode(&root, s, true);
    // The first node arrives red, and a split can redden the root.
    if (root)
        root->red = 0;
    return result;
}

int StringVectorRBT::insert(char *s, int length)
{
    // Ends the text in place for the call, so s[length] must be writable. The tree keeps its own
    // copy, which lets the unit be put back.
    const char kept = s[length];
    s[length] = '\0';
    const int result = insert(static_cast<const char *>(s));
    s[length] = kept;
    return result;
}

int StringVectorRBT::find(const char *s) const
{
    for (const StringNode *h = root; h;) {
        const int order = std::strcmp(s, h->string);
        if (order == 0)
            return h->index;
        h = order < 0 ? h->left : h->right;
    }
    return -1;
}

const char *StringVectorRBT::getString(int i) const
{
    // Starts at the chunk of the last lookup, which makes ascending reads cheap; a smaller index
    // may restart from the first. i must be the index of a stored string.
    StringChunk *chunk = cachedChunk && cachedChunk->firstIndex <= i ? cachedChunk : firstChunk;
    while (i - chunk->firstIndex >= chunk->nodeCount)
        chunk = chunk->next;
    cachedChunk = chunk;
    return reinterpret_cast<const StringNode *>(chunk->buffer)[i - chunk->firstIndex].string;
}

// Black height of the subtree, or -1 when a rule is broken or a string lies outside (low, high).
int StringVectorRBT::checkSubtree(const StringNode *h, const char *low, const char *high) const
{
    if (!h)
        return 1;
    if ((low && std::strcmp(low, h->string) >= 0) || (high && std::strcmp(h->string, high) >= 0))
        return -1;
    if (h->red && (isRed(h->left) || isRed(h->right)))
        return -1;
    const int left = checkSubtree(h->left, low, h->string);
    const int right = checkSubtree(h->right, h->string, high);
    // An unequal count also catches a failure on the right, since left is positive here.
    if (left < 0 || left != right)
        return -1;
    return left + (h->red ? 0 : 1);
}

bool StringVectorRBT::isBalanced() const
{
    return !isRed(root) && checkSubtree(root, nullptr, nullptr) > 0;
}
