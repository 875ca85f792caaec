#pragma once

#include "Export.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class QPixmap;
class QSvgRenderer;

// Qt's widgets are not made to survive memory that runs out while they are built: they may crash
// or wait for ever. So before a window, or a dialog of many items, is built, the room it takes
// is made sure of: this throws std::bad_alloc unless `bytes` more of address space can be had
// within the process's limit on it. Nothing is kept.
PELQUORACORE_EXPORT void makeSureOfAddressSpace(std::size_t bytes);

// The text without the characters of Unicode's punctuation categories.
PELQUORACORE_EXPORT QString removePonctuation(const QString &text);
// A copy that shares nothing with text.
PELQUORACORE_EXPORT QString detach(const QString &text);

// Sorts items[first, last) by ascending key, moving the keys along; stable.
PELQUORACORE_EXPORT void sortIntVoidStar(int *keys, void **items, int first, int last);
// Sorts keys[first, last) in ascending order using only the scratch area of *scratchSize
// entries that *scratch points to; allocates nothing.
PELQUORACORE_EXPORT void sortUIntNoAllocation(uint32_t *keys, int first, int last,
                                              uint32_t **scratch, int *scratchSize);

// The caption of a multi-column button: the names joined, cut to about maxLength characters.
PELQUORACORE_EXPORT QString stringFromStringList(const QStringList &list, int maxLength);

// Shows the help page of key, or the index when key is empty or names no page, in the help
// window of the active window: each window of the program has one, which is raised again at each
// call and is titled with the title of the page it shows. Without a graphical application, the
// page is written to standard output.
PELQUORACORE_EXPORT void openHelp(const QString &key, const QString &anchor);
// The help page of key as Markdown, the index for the empty key, or a null text when there is
// none.
PELQUORACORE_EXPORT QString helpPage(const QString &key);

// The icon at size pixels, scaled from source once per size into cache.
PELQUORACORE_EXPORT QPixmap *resizeIcon(double size, const QPixmap &source, QPixmap &cache);
// The SVG resource at path rendered at size pixels into pixmap; *renderer is the caller's
// slot, null at first, that keeps the parsed image between calls.
PELQUORACORE_EXPORT QPixmap *renderSVG(double size, const QString &path, QPixmap &pixmap,
                                       QSvgRenderer **renderer);
