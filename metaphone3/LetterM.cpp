// M: the initial MN, MR and MRS, the MAC and MC prefixes, and the B, N or M that goes with an M.
#include "Metaphone3.h"

void Metaphone3::encodeM()
{
    if (skipInitialSilentM() || encodeMrMrs() || encodeMacPrefix() || encodeMPAsN())
        return;
    advanceOverM();
    add("M");
}

// "mnemonic"
bool Metaphone3::skipInitialSilentM()
{
    if (current != 0 || !beginsWith("MN"))
        return false;
    ++current;
    return true;
}

// The abbreviations "mr" and "mrs"
bool Metaphone3::encodeMrMrs()
{
    if (current != 0 || !beginsWith("MR"))
        return false;
    if (is("MR")) {
        add(encodeVowels ? "MASTAR" : "MSTR");
        current += 2;
        return true;
    }
    if (is("MRS")) {
        add(encodeVowels ? "MASAS" : "MSS");
        current += 3;
        return true;
    }
    return false;
}

// "McDonald", "McKay", "MacIntosh"; the G of "McGeorge" is left to the G rules
bool Metaphone3::encodeMacPrefix()
{
    if (current != 0 || !(beginsWith("MACIVER", "MACEWEN") || beginsWith("MACELROY", "MACILROY") ||
                          beginsWith("MACINTOSH") || beginsWith("MC")))
        return false;
    add(encodeVowels ? "MAK" : "MK");
    if (!beginsWith("MC"))
        current += 3;
    else if (at(2, "K", "G", "Q"))
        current += at(2, "GEOR") ? 2 : 3;
    else
        current += 2;
    return true;
}

// "comptroller", "accompt": the MP is said as N
bool Metaphone3::encodeMPAsN()
{
    if (!at(-2, "COMPTROL") && !at(-4, "ACCOMPT"))
        return false;
    add("N");
    current += 2;
    return true;
}

// "dumb", "climbing", "hymn", "summer" pass the second letter over; "number", "Lambert" do not
void Metaphone3::advanceOverM()
{
    if (isSilentBAfterMInShortWord())
        current += isPronouncedBAfterM() ? 1 : 2;
    else if (isSilentBAfterM())
        current += isPronouncedBInMB() ? 1 : 2;
    else if (isSilentNAfterM() || letterAt(current + 1) == u'M')
        current += 2;
    else
        ++current;
}

bool Metaphone3::isSilentBAfterMInShortWord() const
{
    return (current == 3 && beginsWith("THUMB")) ||
           (current == 2 && beginsWith("DUMB", "BOMB", "DAMN", "LAMB", "NUMB", "TOMB"));
}

// "number", "dumbo", "lambent", "Tombigbee"; not "dumbass"
bool Metaphone3::isPronouncedBAfterM() const
{
    return at(-2, "NUMBER") || (at(2, "A") && !at(-2, "DUMBASS")) || at(2, "O") ||
           at(-2, "LAMBEN", "LAMBER", "LAMBET", "TOMBIG", "LAMBRE");
}

// "climb", "climbing", "plumber", "limbs", "Buncombe"; not "amber", "cucumber", "somber"
bool Metaphone3::isSilentBAfterM() const
{
    if (letterAt(current + 1) != u'B' || current <= 1)
        return false;
    if (current + 1 == last || at(2, "ING", "ABL") || at(2, "LIKE") ||
        (letterAt(current + 2) == u'S' && current + 2 == last) || at(-5, "BUNCOMB"))
        return true;
    if (!at(2, "ED", "ER") || current + 3 != last)
        return false;
    if (!beginsWith("CLIMB", "PLUMB") && at(-1, "IMBER", "AMBER", "EMBER", "UMBER"))
        return false;
    return !at(-2, "CUMBER", "SOMBER");
}

// "umbra", and B after the M of a word with FLAM
bool Metaphone3::isPronouncedBInMB() const
{
    return at(-1, "OMBAS", "OMBAD", "UMBRA") || at(-3, "FLAM");
}

// "autumn", "hymning", "hymns", "condemned", "goddamnit"; not "autumnal"
bool Metaphone3::isSilentNAfterM() const
{
    if (letterAt(current + 1) != u'N')
        return false;
    return current + 1 == last || (at(2, "ING", "EST") && current + 4 == last) ||
           (letterAt(current + 2) == u'S' && current + 2 == last) ||
           (at(2, "LY", "ER", "ED") && current + 3 == last) || at(-2, "DAMNEDEST") ||
           at(-5, "GODDAMNIT");
}
