#include "Metaphone3.h"

// "debris", "francois", "arkansas"; "louis" keeps its S
bool Metaphone3::encodeFrenchFinalS()
{
    if (current != last)
        return false;
    if (beginsWith("LOUIS")) {
        add("S");
        current += 1;
        return true;
    }
    const bool silent =
        beginsWith("YVES") || is("HORS") || endsWith("CAMUS", "YPRES") ||
        endsWith("MESNES", "DEBRIS", "BLANCS", "INGRES", "CANNES") ||
        endsWith("CHABLIS", "APROPOS", "JACQUES", "ELYSEES", "OEUVRES", "GEORGES", "DESPRES") ||
        beginsWith("ARKANSAS", "FRANCAIS", "CRUDITES", "BRUYERES", "DESCARTES", "DESCHUTES",
                   "DESCHAMPS", "DESROCHES", "DESCHENES", "RENDEZVOUS", "CONTRETEMPS",
                   "DESLAURIERS") ||
        (at(-2, "AI", "OI", "UI") && !beginsWith("LOIS", "LUIS"));
    if (!silent)
        return false;
    current += 1;
    return true;
}

// "descartes", "duquesne", "grosvenor", "louisville"
bool Metaphone3::skipSilentSInFrenchName()
{
    // Each of these names has an E, O or I before its silent S.
    const char16_t before = letterAt(current - 1);
    if (before != u'E' && before != u'O' && before != u'I')
        return false;
    if (!at(-2, "DESCARTES") &&
        !at(-2, "DESCHAM", "DESPRES", "DESROCH", "DESROSI", "DESJARD", "DESMARA", "DESCHEN",
            "DESHOTE", "DESLAUR") &&
        !at(-2, "MESNES") && !at(-5, "DUQUESNE", "DUCHESNE") && !at(-7, "BEAUCHESNE") &&
        !at(-3, "FRESNEL") && !at(-3, "GROSVENOR") && !at(-4, "LOUISVILLE") &&
        !at(-7, "ILLINOISAN"))
        return false;
    current += 1;
    return true;
}

// "aisle", "carlisle", "island"; not "paisley", "isley"
bool Metaphone3::skipSilentSInIsle()
{
    if (letterAt(current + 1) != u'L')
        return false;
    if (at(-2, "LISL", "LYSL", "AISL")) {
        if (at(-3, "PAISLEY", "BAISLEY", "ALISLAM", "ALISLAH", "ALISLAA"))
            return false;
    } else if (current != 1 || !beginsWith("ISLE", "ISLAN") || beginsWith("ISLEY", "ISLER")) {
        return false;
    }
    current += 1;
    return true;
}

// "castle", "bristly", "muscle": the T or C between S and L is silent; "nestling" keeps it
bool Metaphone3::encodeSTL()
{
    const char16_t next = letterAt(current + 1);
    if (next != u'T' && next != u'C')
        return false;
    if (!(at(0, "STLE", "STLI") && !at(2, "LESS", "LIKE", "LINE")) &&
        !at(-3, "THISTLY", "BRISTLY", "GRISTLY") && !at(-1, "USCLE"))
        return false;
    if (beginsWith("KRISTEN", "KRYSTLE", "CRYSTLE", "KRISTLE", "CHRISTENSEN", "CHRISTENSON") ||
        at(-3, "FIRSTLING") || at(-2, "NESTLING", "WESTLING")) {
        add("ST");
        current += 2;
        return true;
    }
    // The vowel of a syllabic L is said before it; the E that spells it is then silent.
    if (encodeVowels && letterAt(current + 3) == u'E' && letterAt(current + 4) != u'R' &&
        !at(3, "ETTE", "ETTA") && !at(3, "EY")) {
        add("SAL");
        current += 3;
        alInserted = true;
        return true;
    }
    add("SL");
    current += 3;
    return true;
}

// "christmas"
bool Metaphone3::encodeSInChristmas()
{
    if (!at(-4, "CHRISTMA"))
        return false;
    add("SM");
    current += 3;
    return true;
}

// "isthmus", "asthma"
bool Metaphone3::encodeSTHM()
{
    if (!at(0, "STHM"))
        return false;
    add("SM");
    current += 4;
    return true;
}

// "listen", "fasten", "moisten"; "christen" keeps its T in the alternate key
bool Metaphone3::encodeSTEN()
{
    if (letterAt(current + 1) != u'T')
        return false;
    if (current == 4 && beginsWith("CHRISTEN")) {
        if (isInflectedFormOf("CHRISTEN") || beginsWith("CHRISTENDOM"))
            addWithAlternate("S", "ST");
        else
            add("ST");
        current += 2;
        return true;
    }
    if (!at(-2, "LISTEN", "RISTEN", "HASTEN", "FASTEN", "MUSTNT") && !at(-3, "MOISTEN"))
        return false;
    add("S");
    current += 2;
    return true;
}

// "sugar"
bool Metaphone3::encodeSInSugar()
{
    if (!at(0, "SUGAR"))
        return false;
    add("X");
    current += 1;
    return true;
}
