#include "UnidecodeTable.h"

#include "UnidecodeData.h"

#include <QMutex>
#include <QMutexLocker>

#include <new>

const UnidecodePage *unidecodePages = nullptr;

namespace {
QMutex unidecodeMutex;
}

bool buildUnidecodePages()
{
    QMutexLocker lock(&unidecodeMutex);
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
