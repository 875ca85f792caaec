/*
 * Builds the page array once from the generated data, under a mutex, and publishes it.
 */
#include "unidecodetable.h"

#include "unidecodedata.h"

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
    // The trailing parentheses null every page, so those without data stay null.
    auto *pages = new (std::nothrow) UnidecodePage[unidecodePageCount]();
    if (!pages)
        return false;
    for (int i = 0; i < unidecodePageDataCount; ++i)
        pages[unidecodePageNumbers[i]] = unidecodePageEntries[i];
    // Published last, once every page is filled in.
    unidecodePages = pages;
    return true;
}
