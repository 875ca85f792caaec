#pragma once

class ActionItem;
class QDialog;
class QStringList;
class QWidget;

// An action's settings form in a window of its own.

// The area that shows the form in the window: when the window is first shown, it opens at the
// size that the form's fields need, as far as the screen allows, and can't be made smaller
// than their least size; what the screen can't hold scrolls. When the form shows more fields,
// the window grows to its new size, within the screen, and moves to stay on it. The screen holds
// the window's frame as well, as far as it is known. The area, and the form's own scroll
// areas, take no focus: the Tab stops are the form's fields, and the window opens on the first.
QWidget *newFormArea(QDialog &window, QWidget *form);

// Return in a field confirms that field alone: it presses no button of the window.
void pressNoButtonOnReturn(QDialog &window);

// The warnings about the settings that the window's action read, one a line, as plain text: the
// first ten, and how many more there are. They are shown as on standard error (escapeControls).
QWidget *newWarningsLine(QDialog &window, const QStringList &warnings);

// Shows the help page of the action: the one whose title is the action's type name, or the
// index when no page has that title.
void showActionHelp(ActionItem &action);
