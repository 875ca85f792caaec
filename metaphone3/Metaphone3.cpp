/*
 * Drives the encoding of one word: a loop looks at the letter at `current` and hands it to that
 * letter's encoder, which appends to the two drafts and moves `current` on. The add functions are
 * the path into both drafts, and vowels go through encodeVowelGroup and skipVowels, which treat a
 * run of vowels and W's as one group. The loop ends when the word is used up or either draft
 * passes maxKeyLength; only then are `primary` and `alternate` written. Since the rules share
 * `current`, `last` and the drafts, encode() must set these before the first letter.
 */
#include "Metaphone3.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kUsualKeyRoom = 64;
constexpr int kLongestFragment = 8;

// Windows-1252 positions of letters the encoder reads as UTF-16 code units.
constexpr char16_t cp1252SCaron = 0x8A;
constexpr char16_t cp1252ZCaron = 0x8E;
constexpr char16_t cp1252OE = 0x8C;
constexpr char16_t cp1252YDiaeresis = 0x9F;

} // namespace

void Metaphone3::add(const char *fragment)
{
    primaryDraft.append(fragment);
    alternateDraft.append(fragment);
}

// The fragments may differ in length, and either may be empty, so the two drafts can grow at
// different speeds.
void Metaphone3::addWithAlternate(const char *main, const char *alt)
{
    primaryDraft.append(main);
    alternateDraft.append(alt);
}

void Metaphone3::addExactApprox(const char *exact, const char *approx)
{
    add(encodeExact ? exact : approx);
}

// The arguments are grouped by mode, not by key: both exact fragments come first, then both
// approximate ones. With "A", "V", "A", "F" the alternate key gets V in exact mode and F
// otherwise.
void Metaphone3::addExactApproxWithAlternate(const char *mainExact, const char *altExact,
                                             const char *mainApprox, const char *altApprox)
{
    if (encodeExact)
        addWithAlternate(mainExact, altExact);
    else
        addWithAlternate(mainApprox, altApprox);
}

namespace {

constexpr bool isVowelUnit(char16_t u)
{
    switch (u) {
    case u'A':
    case u'E':
    case u'I':
    case u'O':
    case u'U':
    case u'Y':
    case cp1252OE:
    case cp1252YDiaeresis:
        return true;
    default:
        break;
    }
    // The gaps in these ranges are deliberate: 0xC7, 0xD0 and 0xD1 are consonants with their own
    // cases in encode(), and 0xD7 is the multiplication sign.
    return (u >= 0xC0 && u <= 0xC6) || (u >= 0xC8 && u <= 0xCF) || (u >= 0xD2 && u <= 0xD6) ||
           (u >= 0xD8 && u <= 0xDD);
}

struct VowelUnits
{
    bool table[256] = {};
    constexpr VowelUnits()
    {
        for (int u = 0; u < 256; ++u)
            table[u] = isVowelUnit(char16_t(u));
    }
};

// Built at compile time. It has 256 entries, so a reader must check that the unit is below 0x100
// first, as isVowelAt does.
constexpr VowelUnits vowelUnits;

} // namespace

const bool *const Metaphone3::vowelUnitTable = vowelUnits.table;

bool Metaphone3::isInflectedFormOf(QStringView text, const char *stem)
{
    const int n = int(std::strlen(stem));
    const QLatin1String whole(stem, n);
    if (text.size() < n - 1)
        return false;
    const auto equalsStemWith = [&](int stemLength, const char *ending) {
        const int m = int(std::strlen(ending));
        return text.size() == stemLength + m &&
               text.left(stemLength) == QLatin1String(stem, stemLength) &&
               text.mid(stemLength) == QLatin1String(ending, m);
    };
    if (text == whole)
        return true;
    // Reads the last letter of the stem, so the stem must not be empty.
    if (stem[n - 1] != 'E') {
        for (const char *ending : {"S", "ES", "ED", "ING", "INGLY", "Y"}) {
            if (equalsStemWith(n, ending))
                return true;
        }
        return false;
    }
    if (equalsStemWith(n, "S") || equalsStemWith(n, "D"))
        return true;
    // The final E gives way to the ending, hence n - 1: for "BAKE" the first three letters plus
    // ING match "BAKING".
    for (const char *ending : {"ING", "INGLY", "Y"}) {
        if (equalsStemWith(n - 1, ending))
            return true;
    }
    return false;
}

bool Metaphone3::startsWithSchSwJOrW() const
{
    return beginsWith("SCH", "SW", "J", "W");
}

// The result lies between 0 and `length`. When pos holds neither a vowel nor a W, pos itself comes
// back, so a caller that needs to advance must start on one of these.
int Metaphone3::skipVowels(int pos) const
{
    if (pos < 0)
        return 0;
    if (pos >= length)
        return length;
    int q = pos;
    for (;;) {
        const bool isW = letterAt(q) == u'W';
        if (!isW && !isVowelAt(q))
            return q;
        // Stop before a W that the W rules encode; each of these has its W at q.
        if (isW && (atIndex(q, "WICZ", "WITZ", "WIAK") ||
                    atIndex(q - 1, "EWSKI", "EWSKY", "OWSKI", "OWSKY") ||
                    (atIndex(q, "WICKI", "WACKI") && q + 4 == last)))
            return q;
        ++q;
        // The H of a WH goes with the W unless it opens a listed word part. From 0 in "AWHILE" the
        // result is 4, the L; from 1 in "COWHAND" it is 3, so the H is left for encodeH.
        if (letterAt(q - 1) == u'W' && letterAt(q) == u'H' &&
            !atIndex(q, "HOP", "HIDE", "HARD", "HEAD", "HAWK", "HERD", "HOOK", "HAND", "HOLE",
                     "HEART", "HOUSE", "HOUND", "HAMMER"))
            ++q;
        if (q > last)
            return q;
    }
}

void Metaphone3::encode()
{
    alInserted = false;
    current = 0;
    if (length < 1) {
        primary.resize(0);
        alternate.resize(0);
        return;
    }
    // A key ends the loop when it passes maxKeyLength, by a fragment of a few letters at most;
    // room for more than a usual key is only made when a word needs it.
    const int expected = std::min(maxKeyLength, kUsualKeyRoom) + kLongestFragment;
    // With maxKeyLength 8 this asks for 16 units, with 1000 only for 72.
    primaryDraft.clear(expected);
    alternateDraft.clear(expected);
    last = length - 1;

    // The longer draft decides when to stop, so the other key may stay shorter than maxKeyLength
    // even with letters left in the word.
    while (primaryDraft.size() <= maxKeyLength && alternateDraft.size() <= maxKeyLength &&
           current < length) {
        switch (char16_t(word.constData()[current].unicode())) {
        case u'B':
            encodeB();
            break;
        case u'C':
            encodeC();
            break;
        case u'D':
            encodeD();
            break;
        case u'F':
            encodeF();
            break;
        case u'G':
            encodeG();
            break;
        case u'H':
            encodeH();
            break;
        case u'J':
            if (!encodeSpanishJ() && !encodeJInJojoba())
                encodeJ();
            break;
        case u'K':
            encodeK();
            break;
        case u'L':
            encodeL();
            break;
        case u'M':
            encodeM();
            break;
        case u'N':
            encodeN();
            break;
        case u'P':
            encodeP();
            break;
        case u'Q':
            encodeQ();
            break;
        case u'R':
            encodeR();
            break;
        case u'S':
            encodeS();
            break;
        case u'T':
            encodeT();
            break;
        case u'V':
            encodeV();
            break;
        case u'W':
            encodeW();
            break;
        case u'X':
            encodeX();
            break;
        case u'Z':
            encodeZ();
            break;
        case u'\u00C7': // Ç
        case u'\u00DF': // ß
        case cp1252ZCaron:
            add("S");
            ++current;
            break;
        case u'\u00D0': // Ð
        case u'\u00DE': // Þ
            add("0");
            ++current;
            break;
        case u'\u00D1': // Ñ
            add("N");
            ++current;
            break;
        case cp1252SCaron:
            add("X");
            ++current;
            break;
        default:
            // A unit that is no vowel and has no case above, such as a digit, a space or anything
            // from 0x100 up, adds nothing; it must still be stepped over or the loop would not
            // end.
            if (isVowelAt(current))
                encodeVowelGroup();
            else
                ++current;
            break;
        }
    }

    primaryDraft.copyTo(primary, maxKeyLength);
    // Only the part that fits in a key is compared, so drafts that differ beyond maxKeyLength
    // count as equal.
    if (alternateDraft.samePrefix(primaryDraft, maxKeyLength))
        alternate.resize(0);
    else
        alternateDraft.copyTo(alternate, maxKeyLength);
}
