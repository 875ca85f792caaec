#include "FingerprintSet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/random.h>
#include <utility>

namespace {

uint64_t rotate(uint64_t x, int k)
{
    return x << k | x >> (64 - k);
}

// Eight bytes as the little-endian word that the hash takes, whatever the machine's order.
uint64_t littleEndian64(const unsigned char *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// SipHash-2-4's four words of state, begun from the key, and its steps: two rounds for each
// word of the message, the last of which holds the bytes left over and the length, and four
// for each word of output. Its 128-bit form marks the state at the start and before each half.
class SipHash
{
public:
    SipHash(FingerprintKey key, bool wide)
        : v0_(key.a ^ 0x736f6d6570736575ull), v1_(key.b ^ 0x646f72616e646f6dull),
          v2_(key.a ^ 0x6c7967656e657261ull), v3_(key.b ^ 0x7465646279746573ull), wide_(wide)
    {
        if (wide_)
            v1_ ^= 0xee;
    }

    // Takes the whole message, n bytes from p, once.
    void take(const unsigned char *p, std::size_t n)
    {
        const std::size_t length = n;
        for (; n >= 8; p += 8, n -= 8)
            compress(littleEndian64(p));
        uint64_t last = uint64_t(length) << 56;
        for (std::size_t i = 0; i < n; ++i)
            last |= uint64_t(p[i]) << (8 * i);
        compress(last);
    }

    // The first word of output, the whole of the 64-bit form.
    uint64_t first()
    {
        v2_ ^= wide_ ? 0xee : 0xff;
        return finish();
    }
    // The second word of the 128-bit form, after first().
    uint64_t second()
    {
        v1_ ^= 0xdd;
        return finish();
    }

private:
    void round()
    {
        v0_ += v1_;
        v1_ = rotate(v1_, 13) ^ v0_;
        v0_ = rotate(v0_, 32);
        v2_ += v3_;
        v3_ = rotate(v3_, 16) ^ v2_;
        v0_ += v3_;
        v3_ = rotate(v3_, 21) ^ v0_;
        v2_ += v1_;
        v1_ = rotate(v1_, 17) ^ v2_;
        v2_ = rotate(v2_, 32);
    }
    void compress(uint64_t m)
    {
        v3_ ^= m;
        round();
        round();
        v0_ ^= m;
    }
    uint64_t finish()
    {
        for (int i = 0; i < 4; ++i)
            round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

    uint64_t v0_, v1_, v2_, v3_;
    const bool wide_;
};

} // namespace

bool FingerprintKey::draw(FingerprintKey *key)
{
    uint64_t words[2];
    auto *at = reinterpret_cast<unsigned char *>(words);
    for (std::size_t got = 0; got < sizeof words;) {
        const ssize_t n = getrandom(at + got, sizeof words - got, 0);
        if (n < 0 && errno != EINTR)
            return false;
        got += n > 0 ? std::size_t(n) : 0;
    }
    *key = {words[0], words[1]};
    return true;
}

uint64_t sipHash64(FingerprintKey key, const void *bytes, std::size_t n)
{
    SipHash hash(key, false);
    hash.take(static_cast<const unsigned char *>(bytes), n);
    return hash.first();
}

Fingerprint fingerprintOf(FingerprintKey key, const void *bytes, std::size_t n)
{
    SipHash hash(key, true);
    hash.take(static_cast<const unsigned char *>(bytes), n);
    Fingerprint f;
    f.a = hash.first();
    f.b = hash.second();
    if (f.a == 0 && f.b == 0) // all zeros marks an empty slot
        f.b = 1;
    return f;
}

Pages::Pages(std::size_t bytes) : size_(bytes)
{
    data_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                 -1, 0);
    if (data_ == MAP_FAILED) {
        data_ = nullptr;
        throw std::bad_alloc();
    }
}

Pages::Pages(Pages &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

Pages &Pages::operator=(Pages &&other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

Pages::~Pages()
{
    if (data_)
        munmap(data_, size_);
}

FingerprintSet::FingerprintSet() : shards_(kShards) {}

FingerprintSet::~FingerprintSet() = default;

std::size_t FingerprintSet::bytes() const
{
    std::size_t total = 0;
    for (const Shard &shard : shards_)
        total += shard.capacity * sizeof(uint64_t);
    for (const Pages &block : list_)
        total += block.size();
    return total;
}

void FingerprintSet::place(Shard &shard, uint64_t word)
{
    const std::size_t last = shard.capacity - 1;
    std::size_t i = word >> shard.shift;
    while (shard.words[i] != 0)
        i = (i + 1) & last;
    shard.words[i] = word;
    ++shard.size;
}

void FingerprintSet::add(Shard &shard, uint64_t word)
{
    if (8 * (shard.size + 1) > 7 * shard.capacity)
        grow(shard, std::max(2 * shard.capacity, kFirstCapacity));
    place(shard, word);
}

// The slots are taken in the order of the words' top bits, which is that of their new slots:
// the new table is written from start to end.
void FingerprintSet::grow(Shard &shard, std::size_t capacity)
{
    Pages memory(capacity * sizeof(uint64_t));
    Shard old = std::move(shard);
    shard.memory = std::move(memory);
    shard.words = static_cast<uint64_t *>(shard.memory.data());
    shard.capacity = capacity;
    shard.shift = 64 - __builtin_ctzll(capacity);
    shard.size = 0;
    for (std::size_t i = 0; i < old.capacity; ++i)
        if (old.words[i] != 0)
            place(shard, old.words[i]);
}

void FingerprintSet::append(const Fingerprint &f)
{
    if (listed_ % kListBlock == 0)
        list_.emplace_back(kListBlock * sizeof(Fingerprint));
    static_cast<Fingerprint *>(list_.back().data())[listed_ % kListBlock] = f;
    ++listed_;
    ++size_;
}

void FingerprintSet::placeListed()
{
    // Each block is given back once its fingerprints are in the tables, which grow as they
    // fill: the whole list and the whole tables are never held at once.
    std::size_t left = listed_;
    for (Pages &block : list_) {
        const auto *listed = static_cast<const Fingerprint *>(block.data());
        for (std::size_t k = 0, n = std::min(left, kListBlock); k < n; ++k)
            add(shardOf(listed[k]), wordOf(listed[k]));
        left -= std::min(left, kListBlock);
        block = Pages();
    }
    list_.clear();
    listed_ = 0;
}

// Out of line: inlined into its caller, the prefetch was dropped by the compiler.
void FingerprintSet::prefetch(const Fingerprint &f) const
{
    const Shard &shard = shardOf(f);
    if (shard.capacity > 0)
        __builtin_prefetch(&shard.words[wordOf(f) >> shard.shift]);
}

bool FingerprintSet::insert(const Fingerprint &f)
{
    if (!list_.empty())
        placeListed();
    Shard &shard = shardOf(f);
    const uint64_t word = wordOf(f);
    if (shard.capacity > 0)
        for (std::size_t i = word >> shard.shift; shard.words[i] != 0;
             i = (i + 1) & (shard.capacity - 1))
            if (shard.words[i] == word)
                return false;
    add(shard, word);
    ++size_;
    return true;
}
