#pragma once

#include <QString>

// `name` with one edit at `at`, by `kind`: 0 inserts unit(), 1 deletes, 2 substitutes unit(),
// 3 swaps the unit with the next. An edit that does not fit the name leaves it as it is.
template <class Unit> QString withOneEdit(QString name, int kind, int at, Unit &&unit)
{
    switch (kind) {
    case 0:
        name.insert(at, unit());
        break;
    case 1:
        name.remove(at, 1);
        break;
    case 2:
        if (at < name.size())
            name[at] = unit();
        break;
    default:
        if (at + 1 < name.size()) {
            const QChar first = name[at];
            name[at] = name[at + 1];
            name[at + 1] = first;
        }
    }
    return name;
}
