// TEMPORARY: one plain step per letter whose rules are not in yet. Delete once they are.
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
