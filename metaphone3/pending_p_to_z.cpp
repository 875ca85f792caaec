// TEMPORARY: one plain step per letter P to Z until the real rules are in.
// Remove this file (and its line in CMakeLists.txt) when they are.
#include "Metaphone3.h"

void Metaphone3::encodeP()
{
    add("P");
    ++current;
}

void Metaphone3::encodeQ()
{
    add("K");
    ++current;
}

void Metaphone3::encodeR()
{
    add("R");
    ++current;
}

void Metaphone3::encodeS()
{
    add("S");
    ++current;
}

void Metaphone3::encodeT()
{
    add("T");
    ++current;
}

void Metaphone3::encodeV()
{
    add("F");
    ++current;
}

void Metaphone3::encodeW()
{
    ++current;
}

void Metaphone3::encodeX()
{
    add("KS");
    ++current;
}

void Metaphone3::encodeZ()
{
    add("S");
    ++current;
}
