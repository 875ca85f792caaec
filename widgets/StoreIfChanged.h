#pragma once

// Stores value into field when the two differ, and answers whether it did: the compare-and-store
// step of the widgets' slots, which notify only on a change.
template <typename Field, typename Value> bool storeIfChanged(Field &field, const Value &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
