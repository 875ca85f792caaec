// The J said as in Spanish, with the sound of H.
#include "Metaphone3.h"

namespace {

// Spanish letter groups with the J in the middle, from two letters before it.
constexpr char spanishJGroups5[][6] = {
    "TEJED", "TEJAD", "LUJAN", "FAJAR", "BEJAR", "BOJOR", "CAJIG", "DEJAS", "DUJAR", "DUJAN",
    "MIJAR", "MEJOR", "NAJAR", "NOJOS", "RAJED", "RIJAL", "REJON", "TEJAN", "UIJAN"};

} // namespace

// "Juan", "Jose", "Jimenez", "Alejandro", "San Jose"; "Jorge", "Julio" and "Jesus" have
// both readings
bool Metaphone3::encodeSpanishJ()
{
    const bool spanish =
        (at(1, "UAN", "ACI", "ALI", "EFE", "ICA", "IME", "OAQ", "UAR") &&
         !at(0, "JIMERSON", "JIMERSEN")) ||
        (at(1, "OSE") && current + 3 == last) || at(1, "EREZ", "UNTA", "AIME", "AVIE", "AVIA") ||
        at(1, "IMINEZ", "ARAMIL") || (at(-2, "MEJIA") && !at(-2, "MEJIAN")) ||
        inList(-2, spanishJGroups5) || at(-3, "ALEJANDR", "GUAJARDO", "TRUJILLO") ||
        (at(-2, "RAJAS") && current > 2) || at(-1, "OJEDA") || at(-3, "LEIJA", "MINJA") ||
        at(-3, "VIAJES", "GRAJAL") || at(0, "JAUREGUI") || at(-4, "HINOJOSA") ||
        beginsWith("SAN ") ||
        (current + 1 == last && letterAt(current + 1) == u'O' &&
         !beginsWith("TOJO", "BANJO", "MARYJO"));
    if (spanish) {
        if (!at(0, "JUAN", "JOAQ"))
            add("H");
        else if (current == 0)
            add("A");
        current += encodeVowels ? 1 : 2;
        return true;
    }
    if (!at(1, "ORGE", "ULIO", "ESUS") || beginsWith("JORGEN"))
        return false;
    if (current + 4 == last && at(1, "ORGE")) {
        if (encodeVowels)
            addWithAlternate("JARJ", "HARHA");
        else
            addWithAlternate("JRJ", "HRH");
        current += 5;
        return true;
    }
    addWithAlternate("J", "H");
    current += encodeVowels ? 1 : 2;
    return true;
}
