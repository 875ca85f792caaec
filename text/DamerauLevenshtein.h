#pragma once

#include <QAtomicInteger>
#include <QString>
#include <QStringView>

#include "UnitPositions.h"

// Work memory of the Damerau-Levenshtein measure. The caller owns it and hands it to every call,
// so that no call allocates; nothing in it carries over from one call to the next. One workspace
// serves one call at a time.
//
// `ref` counts the shared handles of a workspace held by a script object; a workspace owned by
// value leaves it at 0.
struct DamerauLevenWorkspace
{
    // Strings are compared by at most their first `maxLength` UTF-16 units.
    static constexpr int maxLength = UnitPositions::maxLength;

    QAtomicInteger<quint32> ref{0};

    // The positions of the units of the first string.
    UnitPositions positions;
};

// The optimal-string-alignment distance of `a` and `b`: insertions, deletions, substitutions and
// transpositions of two adjacent units each cost 1, and a transposed pair is not edited again.
// When the lengths differ by `max` or more the result is `max` (so `max` 0 or less always gives
// `max`); against an empty string it is the other length, at most `max`. Otherwise it is the
// exact distance, even above `max`.
int damerauLevenshteinDistance(DamerauLevenWorkspace &ws, QStringView a, QStringView b, int max);

// 1 - min(d, m) / m, where m is half the longer length held within [4, 12] and d the distance
// with cut-off m. A result in [0, 1].
double damerauLevenshteinSimilarity(DamerauLevenWorkspace &ws, QStringView a, QStringView b);
