#include "FingerprintSet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/random.h>
#include <utility>

namespace {

constexpr uint64_t kOddA = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kOddB = 0xC2B2AE3D27D4EB4Full;

uint64_t rotate(uint64_t x, int k)
{
    return x << k | x >> (64 - k);
}

// An invertible mix of all 64 bits into all 64.
uint64_t scramble(uint64_t x)
{
    x ^= x >> 31;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    x *= 0xA0761D6478BD642Full;
    x ^= x >> 29;
    return x;
}

uint64_t load64(const unsigned char *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

uint64_t load32(const unsigned char *p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The last n bytes, 1 to 7, as a word that no other n bytes make; the bytes before them,
// when there are, are read too, and the word drops them.
uint64_t lastBytes(const unsigned char *p, std::size_t n, bool before)
{
    if (before) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        return load64(p + n - 8) >> (8 * (8 - n));
#else
        return load64(p + n - 8) << (8 * (8 - n));
#endif
    }
    if (n >= 4)
        return load32(p) | load32(p + n - 4) << 32;
    return uint64_t(p[0]) | uint64_t(p[n / 2]) << 8 | uint64_t(p[n - 1]) << 16;
}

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

// Two lanes of 64 bits start from the key and take the bytes eight at a time, each word by a
// step that is one to one in the lane as in the word, so that a value that differs from
// another in one word never meets it; the lanes differ in how they take a word, and where the
// two values' lanes stand is known only through the key. Then each lane is mixed into the
// other.
Fingerprint fingerprintOf(FingerprintKey key, const void *bytes, std::size_t n)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    const bool long8 = n >= 8;
    uint64_t a = key.a ^ n, b = key.b + rotate(n, 32);
    const auto take = [&](uint64_t w) {
        a = rotate((a ^ w) * kOddA, 29);
        b = (b + w) * kOddB;
        b ^= b >> 29;
    };
    for (; n >= 8; p += 8, n -= 8)
        take(load64(p));
    if (n > 0)
        take(lastBytes(p, n, long8));
    const uint64_t mixedA = scramble(a), mixedB = scramble(b);
    Fingerprint f{scramble(a ^ mixedB), scramble(b + mixedA)};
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
