#pragma once

#include <QStringList>

#include <climits>

// One distinct modality of the current partition, with everything merged into it.
// `names` starts with the reference name; the names merged into the group follow in merge order.
// `count` is the summed count of all its names, held within ±kCountLimit.
// `similarity` is -1.0 until something is merged into the group, then the average similarity of
// the last merge. The action owns its groups through plain pointers in its list.
struct ModalityGroup
{
    ModalityGroup(const QString &name, int count) : names{name}, count(count) {}

    QStringList names;
    int count;
    double similarity = -1.0;
};

// Counts are 32-bit; a count or a sum of counts beyond this is held at it (either sign).
constexpr int kCountLimit = INT_MAX;

// A sum of counts held within ±kCountLimit; `clamped` is set when it had to be held.
inline int holdCount(long long sum, bool &clamped)
{
    if (sum > kCountLimit) {
        clamped = true;
        return kCountLimit;
    }
    if (sum < -kCountLimit) {
        clamped = true;
        return -kCountLimit;
    }
    return static_cast<int>(sum);
}

// a + b held within ±kCountLimit; `clamped` is set when it had to be held.
inline int addCounts(int a, int b, bool &clamped)
{
    return holdCount(static_cast<long long>(a) + b, clamped);
}
