#pragma once

#include <QStringList>
#include <QVector>

#include <climits>
#include <cstring>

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

// Where a list of names keeps them: a list is one pointer to its data, read here without reading
// the data, for a prefetch to ask for it. A hint only: were the layout other, the prefetch would
// ask for memory that is not read, and nothing else would change.
static_assert(sizeof(QStringList) == sizeof(void *), "a list of names is one pointer");
inline const void *whereNamesLie(const QStringList &names)
{
    const void *data;
    std::memcpy(&data, static_cast<const void *>(&names), sizeof data);
    return data;
}

// Asks for what reading the first name of a group reads, for a pass that reads the groups one
// after the other, now at `position`, in steps of `step` (1 or -1): the record of the group 8
// steps on, the list of names of the one 4 steps on (its record asked for 4 steps before), the
// first name of the one 2 steps on (its list asked for before), so that each step's memory is
// there when the next needs it. Positions outside the list are passed over. Always inlined: the
// compiler finds that a function which only prefetches has no effect, and drops its calls.
inline __attribute__((always_inline)) void askForGroupsAhead(const QVector<ModalityGroup *> &groups,
                                                             int position, int step)
{
    constexpr int kRecordsAhead = 8, kListsAhead = 4, kNamesAhead = 2;
    const auto inside = [&groups](int at) { return unsigned(at) < unsigned(groups.size()); };
    const int record = position + kRecordsAhead * step;
    const int list = position + kListsAhead * step;
    const int name = position + kNamesAhead * step;
    if (inside(record))
        __builtin_prefetch(groups.at(record));
    if (inside(list))
        __builtin_prefetch(whereNamesLie(groups.at(list)->names));
    if (inside(name)) {
        const QStringList &names = groups.at(name)->names;
        if (!names.isEmpty())
            // data_ptr() only hands out the string's header, which the prefetch asks for.
            __builtin_prefetch(const_cast<QString &>(names.at(0)).data_ptr());
    }
}
