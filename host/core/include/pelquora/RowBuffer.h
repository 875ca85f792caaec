#pragma once

#include "Export.h"

#include <cstddef>
#include <memory>
#include <vector>

// Memory for the cells of one row. alloc() hands out 8-byte aligned blocks that stay valid
// until the next reset(); reset() keeps the memory, so a buffer that has grown to the size
// of a row allocates nothing more. deepReset() frees it all.
class PELQUORACORE_EXPORT RowBuffer
{
public:
    explicit RowBuffer(std::size_t capacity = 0);
    RowBuffer(const RowBuffer &) = delete;
    RowBuffer &operator=(const RowBuffer &) = delete;

    // n bytes, or null when the memory cannot be had.
    char *alloc(std::size_t n)
    {
        std::size_t aligned = (n + 7) & ~std::size_t(7);
        if (used_ + aligned <= size_ && aligned >= n) {
            char *p = base_ + used_;
            used_ += aligned;
            return p;
        }
        return allocSlow(aligned);
    }

    void reset();
    void deepReset(std::size_t capacity);

private:
    char *allocSlow(std::size_t n);

    struct Block
    {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };

    std::size_t initialCapacity_;
    std::vector<Block> blocks_;
    std::size_t block_ = 0; // index of the block in use
    char *base_ = nullptr;  // its memory
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};
