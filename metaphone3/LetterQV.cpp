#include "Metaphone3.h"

// "qin" says X; a doubled Q is one sound.
void Metaphone3::encodeQ()
{
    if (at(0, "QIN")) {
        add("X");
        current += 1;
        return;
    }
    current += letterAt(current + 1) == u'Q' ? 2 : 1;
    add("K");
}

void Metaphone3::encodeV()
{
    current += letterAt(current + 1) == u'V' ? 2 : 1;
    addExactApprox("V", "F");
}
