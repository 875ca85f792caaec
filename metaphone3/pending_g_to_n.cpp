// TEMPORARY: one plain step per letter G to N until the real rules are in.
// Remove this file (and its line in CMakeLists.txt) when they are.
#include "Metaphone3.h"

void Metaphone3::encodeG()
{
    add("K");
    current += letterAt(current + 1) == u'G' ? 2 : 1;
}

bool Metaphone3::encodeSpanishJ()
{
    return false;
}

bool Metaphone3::encodeJInJojoba()
{
    return false;
}

void Metaphone3::encodeJ()
{
    add("J");
    current += letterAt(current + 1) == u'J' ? 2 : 1;
}

void Metaphone3::encodeH()
{
    add("H");
    current += letterAt(current + 1) == u'H' ? 2 : 1;
}

void Metaphone3::encodeK()
{
    add("K");
    current += letterAt(current + 1) == u'K' ? 2 : 1;
}

void Metaphone3::encodeL()
{
    add("L");
    current += letterAt(current + 1) == u'L' ? 2 : 1;
}

void Metaphone3::encodeM()
{
    add("M");
    current += letterAt(current + 1) == u'M' ? 2 : 1;
}

void Metaphone3::encodeN()
{
    add("N");
    current += letterAt(current + 1) == u'N' ? 2 : 1;
}
