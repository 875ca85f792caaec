// TEMPORARY: one plain step per letter P to Z until the real rules are in.
// Remove this file (and its line in CMakeLists.txt) when they are.
#include "Metaphone3.h"

void Metaphone3::encodeP()
{
    add("P");
    current += letterAt(current + 1) == u'P' ? 2 : 1;
}

void Metaphone3::encodeQ()
{
    add("K");
    current += letterAt(current + 1) == u'Q' ? 2 : 1;
}

void Metaphone3::encodeR()
{
    add("R");
    current += letterAt(current + 1) == u'R' ? 2 : 1;
}

void Metaphone3::encodeS()
{
    add("S");
    current += letterAt(current + 1) == u'S' ? 2 : 1;
}

void Metaphone3::encodeT()
{
    add("T");
    current += letterAt(current + 1) == u'T' ? 2 : 1;
}

void Metaphone3::encodeV()
{
    add("F");
    current += letterAt(current + 1) == u'V' ? 2 : 1;
}

void Metaphone3::encodeW()
{
    ++current;
}

void Metaphone3::encodeX()
{
    add("KS");
    current += letterAt(current + 1) == u'X' ? 2 : 1;
}

void Metaphone3::encodeZ()
{
    add("S");
    current += letterAt(current + 1) == u'Z' ? 2 : 1;
}
