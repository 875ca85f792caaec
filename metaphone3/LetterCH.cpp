/*
 * Decides whether CH is said as X, K or H, or is silent. encodeCH offers the pair to its rules in
 * order, and the first to return true has consumed it. The order carries meaning: word lists that
 * give X or H come before the wide K rules, which would claim many of the same words. A CH that no
 * rule takes gets X at the start of a word, K after an initial M, and otherwise X with K as
 * alternate.
 */
#include "Metaphone3.h"

// Every C followed by H ends here.
bool Metaphone3::encodeCH()
{
    if (!at(0, "CH"))
        return false;
    if (encodeCHBeforeAE() || encodeCHAsH() || skipSilentCH() || encodeCHInArch() ||
        encodeCHAsX() || encodeCHInAche() || encodeGermanicCH() ||
        encodeCHAsKByFollowingLetters() || encodeCHAsKByPrecedingLetters())
        return true;
    if (current == 0)
        add("X");
    else if (current == 1 && beginsWith("MC"))
        add("K");
    else
        addWithAlternate("X", "K");
    current += 2;
    return true;
}

// "Michael", "Rachael"
bool Metaphone3::encodeCHBeforeAE()
{
    if (current == 0 || !at(2, "AE"))
        return false;
    if (beginsWith("RACHAEL"))
        add("X");
    else if (!at(-1, "C", "K", "G", "Q"))
        add("K");
    // Without vowels the step also passes the AE: in "Michael" from 2 to the L at 6.
    current += encodeVowels ? 2 : 4;
    return true;
}

// "Chaim", "Chanukah", "clachan"
bool Metaphone3::encodeCHAsH()
{
    const bool initial = current == 0 && (at(2, "AIM", "ETH", "ELM") || at(2, "ASID", "AZAN") ||
                                          at(2, "UPPAH", "UTZPA", "ALLAH", "ALUTZ", "AMETZ") ||
                                          at(2, "ESHVAN", "ADARIM", "ANUKAH") ||
                                          at(2, "ALLLOTH", "ANNUKAH", "AROSETH"));
    if (!initial && !at(-3, "CLACHAN"))
        return false;
    add("H");
    current += encodeVowels ? 2 : 3;
    return true;
}

// "yacht", "fuchsia", "Strachan", "drachm"
bool Metaphone3::skipSilentCH()
{
    // "drachma" is kept out so that its CH goes on to isGermanicCH, which accepts it as K.
    if (!at(-2, "FUCHSIA") && !at(-2, "YACHT") && !beginsWith("STRACHAN") &&
        !beginsWith("CRICHTON") && !(at(-3, "DRACHM") && !at(-3, "DRACHMA")))
        return false;
    current += 2;
    return true;
}

// "architect", "monarch", but "archer", "search", "march"
bool Metaphone3::encodeCHInArch()
{
    // Past this test the method always returns true, so no later rule sees a CH after AR.
    if (!at(-2, "ARCH"))
        return false;
    // ARCHE counts only with certain letters after it. ARCHER is not among them, so "archer" gets
    // X at once.
    const bool learned =
        (isVowelAt(current + 2) && at(-2, "ARCHA", "ARCHI", "ARCHO", "ARCHU", "ARCHY")) ||
        at(-2, "ARCHEA", "ARCHEG", "ARCHEO", "ARCHET", "ARCHEL", "ARCHES", "ARCHEP", "ARCHEM",
           "ARCHEN") ||
        current + 1 == last || beginsWith("MENARCH");
    // "march" and "starch" end in ARCH just as "monarch" does, and this test brings them back to
    // X. "eparch" contains PARCH, so it has to be excepted to keep its K.
    const bool common = (at(-3, "LARCH", "MARCH", "PARCH") || at(-4, "STARCH")) &&
                        !beginsWith("EPARCH", "NOMARCH", "EXILARCH", "HIPPARCH", "MARCHESE",
                                    "ARISTARCH", "MARCHETTI");
    if (!learned) {
        add("X");
    } else if (isInflectedFormOf("ARCH") || at(-4, "SEARCH", "POARCH") ||
               beginsWith("ARCHENEMY", "ARCHIBALD", "ARCHULETA", "ARCHAMBAU") ||
               beginsWith("ARCHER", "ARCHIE")) {
        add("X");
    } else if (common) {
        if (at(-2, "ARCHU", "ARCHY") && !beginsWith("STARCHY"))
            addWithAlternate("K", "X");
        else
            add("X");
    } else {
        addWithAlternate("K", "X");
    }
    current += 2;
    return true;
}

// "much", "coach", "macho", "attach", "spinach", "parachute"
bool Metaphone3::encodeCHAsX()
{
    // Has to run before encodeGermanicCH, where a consonant and A before CH mean K: "macho",
    // "attach" and "spinach" would all match there. JOACH is left out so that "Joachim" can reach
    // that rule.
    if (!(at(-2, "OACH", "EACH", "EECH", "OUCH", "OOCH", "MUCH", "SUCH") && !at(-3, "JOACH")) &&
        !(current + 2 == last && at(-1, "ACHA", "ACHO")) &&
        !(at(0, "CHOT", "CHOD", "CHAT") && current + 3 == last) &&
        !(at(-1, "OCHE") && current + 2 == last && !at(-2, "DOCHE")) &&
        !at(-4, "ATTACH", "DETACH", "KOVACH") && !at(-5, "SPINACH") && !beginsWith("MACHAU") &&
        !at(-4, "PARACHUT") && !at(-5, "MASSACHU") && !(at(-3, "THACH") && !at(-1, "ACHE")) &&
        !at(-2, "VACHON"))
        return false;
    add("X");
    current += 2;
    return true;
}

// "ache", "headache", "echo", "leprechaun"
bool Metaphone3::encodeCHInAche()
{
    if (!(current == 1 && isInflectedFormOf("ACHE")) &&
        !(current > 3 && isInflectedFormOf(tailFrom(current - 1), "ACHE") &&
          beginsWith("EAR", "HEAD", "BACK", "HEART", "BELLY", "TOOTH")) &&
        !at(-1, "ECHO") && !at(-2, "MICHEAL") && !at(-4, "JERICHO") && !at(-5, "LEPRECH"))
        return false;
    addWithAlternate("K", "X");
    current += 2;
    return true;
}
