// G before E, I and Y: the initial G, -NGER, -GER and -GEL.
#include "Metaphone3.h"

namespace {

// The two letters after an initial G that may make it soft.
constexpr char softInitialGPairs[][3] = {"EL", "EM", "EN", "EO", "ER", "ES", "IA", "IN",
                                         "IO", "IP", "IU", "YM", "YN", "YP", "YR", "EE"};
// The three and five letters after an initial G that keep it hard all the same.
constexpr char hardInitialGTriples[][4] = {"ELD", "ELT", "ERT", "INZ", "ERH", "ITE", "ERD",
                                           "ERL", "ERN", "INT", "EES", "EEK", "ELB", "EER"};
constexpr char hardInitialGFives[][6] = {"ELLER", "ERDIE", "ERBER", "ESUND", "ESNER",
                                         "INGKO", "INKGO", "IPPER", "ESELL", "IPSON",
                                         "EEZER", "ERSON", "ELMAN"};
// The four letters that end with the G of a hard -NGER.
constexpr char hardNGERStems[][5] = {"HUNG", "FING", "BUNG", "WING", "RING", "DING", "ZENG",
                                     "ZING", "JUNG", "LONG", "PING", "CONG", "MONG", "BANG",
                                     "GANG", "HANG", "LANG", "SANG", "SING", "WANG", "ZANG"};
// Names with a hard -GER, from three letters before the G.
constexpr char hardGERNames[][7] = {
    "SEEGER", "JAEGER", "GEIGER", "KRUGER", "SAUGER", "BURGER", "MEAGER", "MARGER", "RIEGER",
    "YAEGER", "STEGER", "PRAGER", "SWIGER", "YERGER", "TORGER", "FERGER", "HILGER", "ZEIGER",
    "YARGER", "COWGER", "CREGER", "KROGER", "KREGER", "GRAGER", "STIGER", "BERGER"};

} // namespace

void Metaphone3::addSoftG()
{
    addExactApproxWithAlternate("J", "G", "J", "K");
}

void Metaphone3::addHardG()
{
    addExactApproxWithAlternate("G", "J", "K", "J");
}

void Metaphone3::addHardGBeforeEI()
{
    if (startsWithSchSwJOrW())
        addExactApprox("G", "K");
    else
        addHardG();
}

bool Metaphone3::isEIOrYAt(int pos) const
{
    return atIndex(pos, "E", "I", "Y");
}

// "George", "ginger", "gym" are soft; "Getty", "Gibbon" hard; "Gila" is said with an H
bool Metaphone3::encodeInitialGBeforeEIY()
{
    if (current != 0 || !isEIOrYAt(1))
        return false;
    if (length == 4 && at(1, "ILA"))
        add("H");
    else if (isSoftInitialG())
        addSoftG();
    else if (letterAt(1) == u'Y')
        addExactApprox("G", "K");
    else
        addHardG();
    current += encodeVowels ? 1 : 2;
    return true;
}

// "giraffe", "gentle", "Gide"; but "Gerber", "Gingerich", "Gestapo"
bool Metaphone3::isSoftInitialG() const
{
    const bool candidate = inList(1, softInitialGPairs) || at(1, "IRA", "IRO");
    const bool hardException =
        inList(1, hardInitialGTriples) ||
        at(1, "ERSH", "ERST", "INSB", "INGR", "EROW", "ERKE", "EREN") ||
        inList(1, hardInitialGFives) ||
        at(1, "ESTALT", "ESTAPO", "INGHAM", "ERRITY", "ERRISH", "ESSNER", "ENGLER") ||
        at(1, "YNAECOL", "YNECOLO", "ENTHNER", "ERAGHTY") || at(1, "INGERICH", "EOGHEGAN");
    if (candidate && !hardException)
        return true;
    return at(1, "IGI", "IBE", "IGL") || (at(1, "IDE") && !at(1, "IDEON")) ||
           at(1, "ILES", "ISEL", "IBBER", "IBBET", "IBLET", "IBRAN", "IGOLO", "IGANT", "ILLETTE",
              "IBRALTA");
}

// Hard in "finger", "singer", "younger"; soft in "danger", "stranger", "messenger"
bool Metaphone3::encodeNGER()
{
    if (current < 2 || !at(-1, "NGER"))
        return false;
    const bool hard =
        isInflectedFormOf("ANGER") || isInflectedFormOf("LINGER") ||
        isInflectedFormOf("MALINGER") || isInflectedFormOf("FINGER") ||
        (inList(-3, hardNGERStems) &&
         !(at(-6, "BOULANG", "SLESING", "KISSING", "DERRING") || at(-8, "SCHLESING") ||
           at(-5, "BELANG") || at(-6, "BARRING", "PHALANGER") || at(-4, "CHANG"))) ||
        at(-4, "STING", "YOUNG") || at(-5, "STRONG") || beginsWith("UNG", "ENG", "ING") ||
        at(0, "GERICH") || beginsWith("SENGER") || at(-3, "WENGER", "MUNGER", "SONGER", "KINGER") ||
        at(-4, "FLINGER", "SLINGER", "STANGER", "STENGER", "KLINGER", "CLINGER") ||
        at(-5, "SPRENGER") || at(-3, "LINGERF") || at(-2, "ANGERLY", "ANGERBO", "INGERSO");
    if (hard)
        addHardG();
    else
        addSoftG();
    current += encodeVowels ? 1 : 2;
    return true;
}

// Hard in "tiger", "eager", "Berger"; soft in "pager", "Roger", "larger"
bool Metaphone3::encodeGER()
{
    if (current < 1 || !at(1, "ER"))
        return false;
    bool hard = (current == 2 && isVowelAt(1) && !isVowelAt(0) &&
                 !beginsWith("PAGER", "WAGER", "NIGER", "ROGER", "LEGER", "CAGER")) ||
                at(-2, "AUGER", "EAGER", "YAGER") || inList(-3, hardGERNames) ||
                at(-4, "KREIGER", "KRUEGER", "METZGER", "KROEGER", "STEIGER", "DRAEGER", "BUERGER",
                   "BOERGER", "FIBIGER") ||
                (at(-3, "BARGER") && current > 4) || at(0, "GERBER") ||
                at(-5, "SCHWAGER", "GALLAGER", "WILLIGER") || beginsWith("HARGER") ||
                is("AGER", "EGER") || at(-1, "YGERNE") || at(-6, "SCHWEIGER");
    if (hard && (at(-5, "BELLIGEREN") || beginsWith("MARGERY") || at(-3, "BERGERAC")))
        hard = false;
    if (hard)
        addHardGBeforeEI();
    else
        addSoftG();
    current += encodeVowels ? 1 : 2;
    return true;
}

// Hard in "bagel", "Vogel", "Spiegel"; soft in "angel", "Nigel", "cudgel"
bool Metaphone3::encodeGEL()
{
    if (!at(1, "EL") || current < 1)
        return false;
    const bool hard = (length == 5 && isVowelAt(current - 1) && !isVowelAt(current - 2) &&
                       !at(-2, "NIGEL", "RIGEL")) ||
                      at(-2, "ENGEL", "HEGEL", "NAGEL", "VOGEL") ||
                      at(-3, "MANGEL", "WEIGEL", "FLUGEL", "RANGEL", "RIEGEL", "VOEGEL") ||
                      at(-4, "SPEIGEL", "STEIGEL", "SPIEGEL") || at(-4, "DANEGELD");
    if (hard)
        addHardGBeforeEI();
    else
        addSoftG();
    current += encodeVowels ? 1 : 2;
    return true;
}
