// TEMPORARY: one plain step per letter of the vowels and B to F until the real rules are in.
// Remove this file (and its line in CMakeLists.txt) when they are.
#include "Metaphone3.h"

void Metaphone3::encodeVowelGroup()
{
    if (current == 0)
        add("A");
    current = skipVowels(current);
}

void Metaphone3::encodeB()
{
    add("P");
    ++current;
}

void Metaphone3::encodeC()
{
    add("K");
    ++current;
}

void Metaphone3::encodeD()
{
    add("T");
    ++current;
}

void Metaphone3::encodeF()
{
    add("F");
    ++current;
}
