#pragma once

#include <new>

class QWidget;

// A new settings widget W on parent for action, or null when memory runs out: for the widget
// object itself, or while its constructor builds its form and children. What was built is then
// freed as the constructor unwinds, and no exception reaches the host.
template <class W, class A> W *newWidget(QWidget *parent, A *action) noexcept
{
    try {
        return new (std::nothrow) W(parent, action);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
