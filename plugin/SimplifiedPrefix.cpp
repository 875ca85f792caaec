/*
 * Carries white space over as a pending blank, so a run split between two parts still gives one
 * blank.
 */
#include "SimplifiedPrefix.h"

SimplifiedPrefix::SimplifiedPrefix(int cut) : cut_(cut)
{
    text_.reserve(cut);
}

void SimplifiedPrefix::add(QStringView part)
{
    for (const QChar unit : part) {
        if (full())
            return;
        if (unit.isSpace()) {
            blankPending_ = !text_.isEmpty();
            continue;
        }
        if (blankPending_) {
            blankPending_ = false;
            text_.append(QLatin1Char(' '));
            // The blank itself can fill the prefix: "a  b" with a cut of 2 gives "a ", the same as
            // cutting the simplified "a b".
            if (full())
                return;
        }
        text_.append(unit);
    }
}
