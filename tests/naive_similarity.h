#pragma once

#include <QStringView>

// The measures written as plainly as they are defined, with whole tables and no tricks: the
// oracles that the fast measures are compared against.
namespace naive {

int damerauLevenshteinDistance(QStringView a, QStringView b, int max);
double damerauLevenshteinSimilarity(QStringView a, QStringView b);
double jaroWinklerSimilarity(QStringView a, QStringView b);

} // namespace naive
