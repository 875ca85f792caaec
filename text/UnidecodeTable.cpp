#include "UnidecodeTable.h"

#include "UnidecodeData.h"

#include <mutex>
#include <new>

const UnidecodePage *unidecodePages = nullptr;

namespace {
// A standard mutex rather than a QMutex, whose futex path the thread sanitizer cannot follow.
std::mutex unidecodeMutex;
} // namespace

bool buildUnidecodePages()
{
    const std::lock_guard<std::mutex> lock(unidecodeMutex);
    if (unidecodePages)
        return true;
    auto *pages = new (std::nothrow) UnidecodePage[kUnidecodePageCount]();
    if (!pages)
        return false;
    for (int i = 0; i < kUnidecodePageDataCount; ++i)
        pages[unidecodePageNumbers[i]] = unidecodePageEntries[i];
    unidecodePages = pages;
    return true;
}
