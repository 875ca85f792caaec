#include "pelquora/RowBuffer.h"

#include <algorithm>
#include <new>

RowBuffer::RowBuffer(std::size_t capacity) : initialCapacity_(capacity) {}

char *RowBuffer::allocSlow(std::size_t n)
{
    // Move on to the next kept block that fits.
    while (!blocks_.empty() && block_ + 1 < blocks_.size()) {
        ++block_;
        base_ = blocks_[block_].data.get();
        size_ = blocks_[block_].size;
        used_ = 0;
        if (n <= size_) {
            used_ = n;
            return base_;
        }
    }
    // Add one, doubling what the buffer holds.
    std::size_t total = 0;
    for (const Block &b : blocks_)
        total += b.size;
    std::size_t size = std::max({n, initialCapacity_, std::size_t(64), total});
    std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
    if (!data && size > n) {
        size = n;
        data.reset(new (std::nothrow) char[size]);
    }
    if (!data)
        return nullptr;
    blocks_.push_back(Block{std::move(data), size});
    block_ = blocks_.size() - 1;
    base_ = blocks_[block_].data.get();
    size_ = size;
    used_ = n;
    return base_;
}

void RowBuffer::reset()
{
    if (blocks_.size() > 1) {
        // The row needed several blocks: keep a single one that holds them all, so that
        // the next row of the same size allocates nothing.
        std::size_t total = 0;
        for (const Block &b : blocks_)
            total += b.size;
        std::unique_ptr<char[]> data(new (std::nothrow) char[total]);
        if (data) {
            blocks_.clear();
            blocks_.push_back(Block{std::move(data), total});
        }
    }
    block_ = 0;
    base_ = blocks_.empty() ? nullptr : blocks_.front().data.get();
    size_ = blocks_.empty() ? 0 : blocks_.front().size;
    used_ = 0;
}

void RowBuffer::deepReset(std::size_t capacity)
{
    blocks_.clear();
    block_ = 0;
    base_ = nullptr;
    size_ = used_ = 0;
    if (capacity > 0)
        initialCapacity_ = capacity;
}
