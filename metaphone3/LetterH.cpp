// H: silent unless a vowel follows it at the start of the word or between vowels.
#include "Metaphone3.h"

void Metaphone3::encodeH()
{
    if (encodeSilentHInHonour() || encodeInitialHS() || encodeInitialHUA() ||
        skipSilentHBetweenVowels() || encodeHBeforeVowel())
        return;
    // "ohm", "john"
    ++current;
}

// "hour", "heir", "honest", "honour"; "herb" also said with its H
bool Metaphone3::encodeSilentHInHonour()
{
    if (!(at(1, "OUR", "ERB", "EIR") || at(1, "ONOR") || at(1, "ONOUR", "ONEST")))
        return false;
    if (current == 0 && beginsWith("HERB"))
        addWithAlternate(encodeVowels ? "HA" : "H", "A");
    else if (current == 0 || encodeVowels)
        add("A");
    current = skipVowels(current + 1);
    return true;
}

// "Hsieh"
bool Metaphone3::encodeInitialHS()
{
    if (current != 0 || !beginsWith("HS"))
        return false;
    add("X");
    current += 2;
    return true;
}

// "Huang", "Hwang", "Huerta"; not "Huey"
bool Metaphone3::encodeInitialHUA()
{
    if (current != 0 || !beginsWith("HUA", "HUE", "HWA") || beginsWith("HUEY"))
        return false;
    add("A");
    if (!encodeVowels) {
        current += 3;
        return true;
    }
    ++current;
    while (isVowelAt(current) || letterAt(current) == u'W')
        ++current;
    return true;
}

// "Graham", "nihilism", "Cohen", "chihuahua"
bool Metaphone3::skipSilentHBetweenVowels()
{
    const bool silent =
        at(-2, "NIHIL", "VEHEM", "LOHEN", "NEHEM", "MAHON", "MAHAN", "COHEN", "GAHAN") ||
        at(-3, "GRAHAM", "PROHIB", "FRAHER", "TOOHEY", "TOUHEY") || at(-3, "TOUHY") ||
        beginsWith("CHIHUAHUA");
    if (!silent)
        return false;
    if (encodeVowels)
        current = skipVowels(current + 1);
    else
        current += 2;
    return true;
}

// "hat", "aha", "bowhead"; the first H of an HH before a vowel
bool Metaphone3::encodeHBeforeVowel()
{
    const bool sounded =
        ((current == 0 || isVowelAt(current - 1) || letterAt(current - 1) == u'W') &&
         isVowelAt(current + 1)) ||
        (letterAt(current + 1) == u'H' && isVowelAt(current + 2));
    if (!sounded)
        return false;
    add("H");
    current += encodeVowels ? 1 : 2;
    return true;
}
