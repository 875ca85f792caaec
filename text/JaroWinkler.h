#pragma once

#include <QAtomicInteger>
#include <QString>
#include <QStringView>

#include "UnitPositions.h"

// Work memory of the Jaro-Winkler measure. The caller owns it and hands it to every call, so that
// no call allocates; nothing in it carries over from one call to the next. One workspace serves
// one call at a time.
//
// `ref` counts the shared handles of a workspace held by a script object; a workspace owned by
// value leaves it at 0.
struct JaroWinklerWorkspace
{
    // Strings are compared by at most their first `maxLength` UTF-16 units.
    static constexpr int maxLength = UnitPositions::maxLength;

    QAtomicInteger<quint32> ref{0};

    // The matched units of the first and of the second string, each in the order of its string.
    char16_t matchesA[maxLength];
    char16_t matchesB[maxLength];
    // The positions of the units of the string being searched.
    UnitPositions positions;
};

// The Jaro similarity of `a` and `b` raised by the Winkler bonus for a common prefix of up to four
// units: a result in [0, 1], 0 when either string is empty or nothing matches. A unit matches the
// first equal, untaken unit of the other string within a window of half the longer length less
// one (never below 0). The argument order matters: the transposition term is taken over the
// matches of `a`.
double jaroWinklerSimilarity(JaroWinklerWorkspace &ws, QStringView a, QStringView b);
