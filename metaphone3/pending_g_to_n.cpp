// TEMPORARY: one plain step per letter G to N until the real rules are in.
// Remove this file (and its line in CMakeLists.txt) when they are.
#include "Metaphone3.h"

void Metaphone3::encodeG()
{
    add("K");
    ++current;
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
    ++current;
}

void Metaphone3::encodeH()
{
    add("H");
    ++current;
}

void Metaphone3::encodeK()
{
    add("K");
    ++current;
}

void Metaphone3::encodeL()
{
    add("L");
    ++current;
}

void Metaphone3::encodeM()
{
    add("M");
    ++current;
}

void Metaphone3::encodeN()
{
    add("N");
    ++current;
}
