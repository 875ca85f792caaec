// K and N.
#include "Metaphone3.h"

void Metaphone3::encodeK()
{
    if (skipSilentKBeforeN())
        return;
    add("K");
    // "kk", "kq"
    current += at(1, "K", "Q") ? 2 : 1;
}

// "know", "knight", "penknife"; not "Knesset", "knish", "banknote"
bool Metaphone3::skipSilentKBeforeN()
{
    if (current == 0 && beginsWith("KN") && !(at(2, "ESSET", "IEVEL") || at(2, "ISH"))) {
        ++current;
        return true;
    }
    const bool silent = (at(1, "NOW", "NIT", "NOT", "NOB") && !beginsWith("BANKNOTE")) ||
                        at(1, "NOCK", "NUCK", "NIFE", "NACK") || at(1, "NIGHT");
    if (!silent)
        return false;
    current += current > 0 && letterAt(current - 1) == u'N' ? 2 : 1;
    return true;
}

void Metaphone3::encodeN()
{
    if (encodeNCE())
        return;
    current += letterAt(current + 1) == u'N' ? 2 : 1;
    // "monsieur", "oneness"
    if (!at(-3, "MONSIEUR") && !at(-3, "NENESS"))
        add("N");
}

// "prince", "dense", "fancy", "dances": the N takes the S sound of the C or S after it
bool Metaphone3::encodeNCE()
{
    if (!at(1, "C", "S") || !at(2, "E", "Y", "I") ||
        !(current + 2 == last || (current + 3 == last && letterAt(current + 3) == u'S')))
        return false;
    add("NTS");
    current += 2;
    return true;
}
