#pragma once

#include <QStringView>

// The measures written as plainly as they are defined, a table cell or a place at a time: the
// oracles that the fast measures are compared against, and their baseline in the benchmark.
namespace naive {

int damerauLevenshteinDistance(QStringView a, QStringView b, int max);
double damerauLevenshteinSimilarity(QStringView a, QStringView b);
double jaroWinklerSimilarity(QStringView a, QStringView b);

} // namespace naive
