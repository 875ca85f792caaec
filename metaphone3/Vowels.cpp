/*
 * Encodes a group of vowels as at most one "A" and moves past the whole group. A vowel that opens
 * the word is encoded in either mode, later ones only with encodeVowels set, after the tests for
 * silent letters.
 */
#include "Metaphone3.h"

void Metaphone3::encodeVowelGroup()
{
    if (current == 0) {
        add("A");
    } else if (encodeVowels) {
        if (letterAt(current) == u'E') {
            encodeE();
        } else {
            if (skipSilentQueGue())
                return;
            if (isSilentOInIron()) {
                ++current;
                return;
            }
            add("A");
        }
    }
    // "Lewis", "Lewandowski": the W after the E is left to the W rules.
    if (!isVowelAt(current - 2) && at(-1, "LEWA", "LEWO", "LEWI")) {
        // Moves past the E alone, because skipVowels could take the W along with the vowels.
        ++current;
        return;
    }
    current = skipVowels(current);
}

// "toque", "vogue", "Jacques"
bool Metaphone3::skipSilentQueGue()
{
    if (!at(-1, "QUE", "GUE"))
        return false;
    if (beginsWith("BARBEQUE", "PALENQUE", "APPLIQUE") || beginsWith("RISQUE") ||
        at(-3, "ARGUE", "SEGUE") || beginsWith("PIROGUE", "ENRIQUE") || beginsWith("COMMUNIQUE"))
        return false;
    // Here the Q or G opens the word, so its UE is not silent.
    if (current < 2)
        return false;
    if (current + 1 != last && !beginsWith("JACQUES"))
        return false;
    current = skipVowels(current);
    return true;
}

// "iron", "environ", but not "ironic"
bool Metaphone3::isSilentOInIron() const
{
    return letterAt(current) == u'O' && at(-2, "IRON") &&
           (beginsWith("IRON") || current + 1 == last) && !at(-2, "IRONIC");
}
