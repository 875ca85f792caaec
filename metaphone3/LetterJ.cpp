// J: the J of "jojoba", the initial J (said as A in a few words, also as Y in many names), and
// the J inside a word (Spanish, silent or J).
#include "Metaphone3.h"

namespace {

// Names whose initial J is also said as Y, by the length of their first letters.
constexpr char jNamesWithY4[][5] = {"JUHL", "JULY", "JOEL", "JOHN", "JOSH", "JUDE", "JUNE",
                                    "JONI", "JULI", "JENA", "JUNG", "JINA", "JANA", "JENI",
                                    "JANN", "JONA", "JENE", "JULE", "JANI", "JONG", "JEAN",
                                    "JONE", "JARA", "JUST", "JOST", "JAHN", "JACO", "JANG"};
// Each row holds five letters and the closing null, so a longer name does not compile here; it
// goes into the table for its length.
constexpr char jNamesWithY5[][6] = {
    "JOANN", "JANEY", "JANAE", "JOANA", "JUTTA", "JULEE", "JANAY", "JANEE", "JETTA",
    "JOHNA", "JOANE", "JAYNA", "JANES", "JONAS", "JONIE", "JUSTA", "JUNIE", "JUNKO",
    "JENAE", "JULIO", "JINNY", "JOHNS", "JACOB", "JETER", "JAFFE", "JESKE", "JANKE",
    "JAGER", "JANIK", "JANDA", "JOSHI", "JULES", "JANTZ", "JEANS", "JUDAH", "JANUS",
    "JENNY", "JENEE", "JONAH", "JOSUE", "JOSEF", "JULIE", "JULIA", "JANIE", "JANIS",
    "JENNA", "JANNA", "JEANA", "JENNI", "JEANE", "JONNA"};
constexpr char jNamesWithY6[][7] = {
    "JORDAN", "JORDON", "JOSEPH", "JOSHUA", "JOSIAH", "JOSPEH", "JUDSON", "JULIAN", "JULIUS",
    "JUNIOR", "JUDITH", "JOESPH", "JOHNIE", "JOANNE", "JEANNE", "JOANNA", "JOSEFA", "JULIET",
    "JANNIE", "JANELL", "JASMIN", "JANINE", "JOHNNY", "JEANIE", "JEANNA", "JOHNNA", "JOELLE",
    "JOVITA", "JONNIE", "JANEEN", "JANINA", "JOANIE", "JAZMIN", "JANENE", "JONELL", "JENELL",
    "JANETT", "JANETH", "JENINE", "JOELLA", "JOEANN", "JOHANA", "JENICE", "JANNET", "JANISE",
    "JULENE", "JANEAN", "JAIMEE", "JOETTE", "JANYCE", "JENEVA", "JACOBS", "JENSEN", "JANSEN",
    "JAEGER", "JACOBY", "JENSON", "JARMAN", "JOSLIN", "JESSEN", "JAHNKE", "JACOBO", "JULIEN",
    "JEPSON", "JANSON", "JACOBI", "JARBOE", "JOHSON", "JANZEN", "JETTON", "JUNKER", "JONSON",
    "JAROSZ", "JENNER", "JAGGER", "JEPSEN", "JORDEN", "JANNEY", "JUHASZ", "JERGEN"};
constexpr char jNamesWithY7[][8] = {
    "JOHNSON", "JOHNNIE", "JASMINE", "JEANNIE", "JOHANNA", "JANELLE", "JANETTE", "JULIANA",
    "JUSTINA", "JOSETTE", "JOELLEN", "JENELLE", "JULIETA", "JULIANN", "JULISSA", "JENETTE",
    "JANETTA", "JOSELYN", "JONELLE", "JESENIA", "JANESSA", "JAZMINE", "JEANENE", "JOANNIE",
    "JADWIGA", "JOLANDA", "JULIANE", "JANUARY", "JEANICE", "JANELLA", "JEANETT", "JENNINE",
    "JOHANNE", "JOHNSIE", "JANIECE", "JENNELL", "JAMISON", "JANSSEN", "JOHNSEN", "JARDINE",
    "JAGGERS", "JURGENS", "JOURDAN", "JULIANO", "JOSEPHS", "JHONSON", "JOZWIAK", "JANICKI",
    "JELINEK", "JANSSON", "JOACHIM", "JACOBUS", "JENNING", "JANTZEN"};
constexpr char jNamesWithY8[][9] = {
    "JOSEFINA", "JEANNINE", "JULIANNE", "JULIANNA", "JONATHAN", "JONATHON", "JEANETTE",
    "JANNETTE", "JEANETTA", "JOHNETTA", "JENNEFER", "JULIENNE", "JOSPHINE", "JEANELLE",
    "JOHNETTE", "JULIEANN", "JOSEFINE", "JULIETTA", "JOHNSTON", "JACOBSON", "JACOBSEN",
    "JOHANSEN", "JOHANSON", "JAWORSKI", "JENNETTE", "JELLISON", "JOHANNES", "JASINSKI",
    "JUERGENS", "JARNAGIN", "JEREMIAH", "JEPPESEN", "JARNIGAN", "JANOUSEK"};
constexpr char jNamesWithY9[][10] = {
    "JOHNATHAN", "JOHNATHON", "JORGENSEN", "JEANMARIE", "JOSEPHINA", "JEANNETTE",
    "JOSEPHINE", "JEANNETTA", "JORGENSON", "JANKOWSKI", "JOHNSTONE", "JABLONSKI",
    "JOSEPHSON", "JOHANNSEN", "JURGENSEN", "JIMMERSON", "JOHANSSON"};

} // namespace

// "jojoba", and "Jujuy" followed by a blank
bool Metaphone3::encodeJInJojoba()
{
    if (!at(1, "OJOBA", "UJUY "))
        return false;
    if (encodeVowels) {
        add("HAH");
        // HAH covers the J, O and J of "jojoba", so `current` goes from 0 to 3, the second O.
        current += 3;
    } else {
        add("HH");
        // HH stands for the two Js alone, so the second O is passed too and `current` goes to 4,
        // the B.
        current += 4;
    }
    return true;
}

// For an initial J, the handler that takes it writes the code and moves `current` itself. Inside a
// word encodeSpanishJMedial does the same when it returns true, but encodeSilentJ never moves
// `current`, so silent and plain J share the advance at the end.
void Metaphone3::encodeJ()
{
    if (current == 0) {
        if (!encodeInitialJAsA())
            encodeInitialJ();
        return;
    }
    if (encodeSpanishJMedial())
        return;
    // True means that nothing more is to be written, not that nothing was: for JEWSK the J has
    // already been added, to the primary key only.
    if (!encodeSilentJ())
        add("J");
    // "hajj"
    current += letterAt(current + 1) == u'J' ? 2 : 1;
}

// "Jahn", "Johann", "Jung", "jugo"; not "jungle"
bool Metaphone3::encodeInitialJAsA()
{
    // OHANN must end the word: "Johann" has its `last` at 5, while "Johannes", with `last` at 7,
    // goes on to encodeInitialJ.
    if (!(at(1, "AH") || (at(1, "OHANN") && current + 5 == last) ||
          (at(1, "UNG") && !at(1, "UNGL")) || at(1, "UGO")))
        return false;
    add("A");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "jack", "judge"; "Janet" and "Joseph" are also said with a Y
void Metaphone3::encodeInitialJ()
{
    if (!isVowelAt(current + 1)) {
        add("J");
        ++current;
        return;
    }
    // The A is written together with the J because the vowels after it are skipped below. With
    // `encodeVowels`, "Joseph" gives JA and the alternate A, and "jack" just JA.
    if (isJNameWithY())
        addWithAlternate(encodeVowels ? "JA" : "J", "A");
    else
        add(encodeVowels ? "JA" : "J");
    current = skipVowels(current + 1);
}

// A start of JAN, JON, JIN or JEN is enough whatever follows, so "jingle" gets the alternate too,
// while "Joseph" has to be found in the six-letter table.
bool Metaphone3::isJNameWithY() const
{
    if (length >= 3 && beginsWith("JAN", "JON", "JIN", "JEN"))
        return true;
    return inListAtIndex(0, jNamesWithY4) || inListAtIndex(0, jNamesWithY5) ||
           inListAtIndex(0, jNamesWithY6) || inListAtIndex(0, jNamesWithY7) ||
           inListAtIndex(0, jNamesWithY8) || inListAtIndex(0, jNamesWithY9) ||
           beginsWith("JAKUBOWSKI");
}

// "baja", "frijol", "Rojas", "pareja": the Spanish J inside a word
bool Metaphone3::encodeSpanishJMedial()
{
    // Word starts are tied to the place of the J, and endings to `last`. In "frijol" the J is at 3
    // and FRIJO matches; in "Rojas" it is at 2 with `last` at 4, so OJAS matches. "deja" is turned
    // down and keeps its J.
    const bool spanish =
        (current == 2 && beginsWith("BOJA", "BAJA", "BEJA", "BOJO", "MOJA", "MOJI", "MEJI")) ||
        (current == 3 &&
         beginsWith("FRIJO", "BRUJO", "BRUJA", "GRAJE", "GRIJA", "LEIJA", "QUIJA")) ||
        (current + 3 == last && at(-1, "AJARA")) ||
        (current + 2 == last &&
         at(-1, "AJOS", "EJOS", "OJAS", "OJOS", "UJON", "AJOZ", "AJAL", "UJAR", "EJON", "EJAN")) ||
        (current + 1 == last && at(-1, "OJA", "EJA") && !beginsWith("DEJA"));
    if (!spanish)
        return false;
    add("H");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "fjord", "Bjorn", "hallelujah", "Sonja"; the J of "-jewski" counts in the primary key only
bool Metaphone3::encodeSilentJ()
{
    if (at(0, "JEWSK")) {
        addWithAlternate("J", "");
        return true;
    }
    // In "Majkowski" an O follows the K and the J is silent; in "Majka" an A follows it and the J
    // is kept.
    if (at(1, "L", "T", "K", "S", "N", "M") && letterAt(current + 2) != u'A')
        return true;
    // Tests on the word start do not look at `current`, so "Ljubljana" loses both its Js, at 1 and
    // at 5.
    return beginsWith("HALLELUJA", "LJUBLJANA") || beginsWith("LJUB", "BJOR") ||
           beginsWith("HAJEK") || beginsWith("WOJ") || beginsWith("FJ") ||
           at(0, "JAVIK", "JEVIC") ||
           (current + 1 == last && beginsWith("SONJA", "TANJA", "TONJA"));
}
