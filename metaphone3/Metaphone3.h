#pragma once

#include "KeyDraft.h"

#include <QString>
#include <QStringView>

#include <cstddef>

// The phonetic encoder. For one upper-cased word it builds a primary and an alternate key out of
// short upper-case fragments ("0" for the TH sound, "X" for SH, "J" for the J and ZH sounds, "A"
// for any encoded vowel).
//
// Use: set encodeVowels, encodeExact and maxKeyLength (at least 1) once; then for each word store
// the upper-cased text in `word` and its number of UTF-16 code units in `length`, call encode()
// and read `primary` and `alternate`. Nothing carries over from one word to the next.
//
// One object is used by one thread at a time; the word lists that the rules read are constant
// data shared by all objects. Once its keys have grown to their working size, encode() allocates
// nothing as long as the caller does not keep shared copies of `primary` or `alternate`.
//
// Each letter has its own encoder, which tries its rules in a fixed order; a rule returns true
// after appending its fragments and moving `current`, false with nothing appended and `current`
// unchanged. A letter encoder always moves `current` forward.
class Metaphone3
{
public:
    int length = 0;            // number of UTF-16 code units of `word`, set by the owner
    int maxKeyLength = 8;      // maximum length of each key, kept at 1 or more by the owner
    bool encodeVowels = false; // non-initial vowels are encoded as "A" instead of dropped
    bool encodeExact = false;  // exact fragments are used instead of approximate ones
    QString word;              // the word being encoded, upper-cased by the owner
    QString primary;
    QString alternate;
    int current = 0;         // index in `word` of the letter being encoded
    int last = 0;            // index of the last letter
    bool alInserted = false; // a vowel was appended before a syllabic L; the next E reads it

    // Rebuilds `primary` and `alternate` from `word` and `length`. Any text yields two keys,
    // possibly empty; the alternate key is empty when it equals the primary one.
    void encode();

private:
    // The keys while encode() builds them; `primary` and `alternate` receive them at the end.
    KeyDraft primaryDraft;
    KeyDraft alternateDraft;

    friend struct Metaphone3Probe; // white-box access for the tests

    // Key building. A fragment is upper-case ASCII, possibly empty. A fragment that is exactly
    // "A" is not appended to a non-empty key that already ends in 'A'; each key is judged alone.
    void add(const char *fragment);
    void addWithAlternate(const char *main, const char *alt);
    void addExactApprox(const char *exact, const char *approx);
    void addExactApproxWithAlternate(const char *mainExact, const char *altExact,
                                     const char *mainApprox, const char *altApprox);

    // Window tests. Each compares the word in place against string literals and is false when
    // the window would start before the first letter or end after the last one.
    //
    // at(-1, "AGH", "OGH"): one of the literals lies in the word from current - 1.
    template <std::size_t... N> bool at(int offset, const char (&...literals)[N]) const
    {
        return atIndex(current + offset, literals...);
    }
    // The same at an absolute position.
    template <std::size_t... N> bool atIndex(int pos, const char (&...literals)[N]) const
    {
        static_assert(((N > 1) && ...), "a window literal is never empty");
        if (pos < 0 || pos >= length)
            return false;
        // Most literals differ from the word in their first letter.
        const char16_t first = char16_t(word.constData()[pos].unicode());
        return ((first == static_cast<unsigned char>(literals[0]) &&
                 holds(pos, literals, int(N) - 1)) ||
                ...);
    }
    template <std::size_t... N> bool beginsWith(const char (&...literals)[N]) const
    {
        return atIndex(0, literals...);
    }
    template <std::size_t... N> bool endsWith(const char (&...literals)[N]) const
    {
        return (holds(length - (int(N) - 1), literals, int(N) - 1) || ...);
    }
    // The whole word equals one of the literals.
    template <std::size_t... N> bool is(const char (&...literals)[N]) const
    {
        return ((length == int(N) - 1 && holds(0, literals, int(N) - 1)) || ...);
    }
    // A word list is a constant array of equally long literals; the window is that long.
    // inList(-3, hardGERNames): the letters from current - 3 are a member.
    template <std::size_t L, std::size_t W> bool inList(int offset, const char (&list)[L][W]) const
    {
        return inListAtIndex(current + offset, list);
    }
    template <std::size_t L, std::size_t W>
    bool inListAtIndex(int pos, const char (&list)[L][W]) const
    {
        static_assert(W > 1, "a list member is never empty");
        if (pos < 0 || pos >= length)
            return false;
        const char16_t first = char16_t(word.constData()[pos].unicode());
        for (const char *member : list) {
            if (first == static_cast<unsigned char>(member[0]) && holds(pos, member, int(W) - 1))
                return true;
        }
        return false;
    }
    // The whole word is a member.
    template <std::size_t L, std::size_t W> bool isInList(const char (&list)[L][W]) const
    {
        return length == int(W) - 1 && inListAtIndex(0, list);
    }
    // The code unit at pos, or 0 outside the word.
    char16_t letterAt(int pos) const
    {
        return pos >= 0 && pos < length ? char16_t(word.constData()[pos].unicode()) : u'\0';
    }
    // The letters from pos (in the word) to the end.
    QStringView tailFrom(int pos) const
    {
        return QStringView(word.constData() + pos, length - pos);
    }
    bool holds(int pos, const char *literal, int n) const
    {
        if (pos < 0 || pos + n > length)
            return false;
        const QChar *w = word.constData() + pos;
        for (int i = 0; i < n; ++i) {
            if (w[i].unicode() != static_cast<unsigned char>(literal[i]))
                return false;
        }
        return true;
    }

    // Shared word tests.
    // A, E, I, O, U, Y and the accented vowels of Latin-1 and Windows-1252, read as code units.
    bool isVowelAt(int pos) const
    {
        if (pos < 0 || pos >= length)
            return false;
        const char16_t u = char16_t(word.constData()[pos].unicode());
        return u < 0x100 && vowelUnitTable[u];
    }
    static const bool *const vowelUnitTable; // 256 entries
    // text equals stem or one of its inflected forms (S, ES, ED, ING, INGLY, Y; after a final
    // E: S, D, and ING, INGLY, Y in place of the E).
    static bool isInflectedFormOf(QStringView text, const char *stem);
    bool isInflectedFormOf(const char *stem) const { return isInflectedFormOf(word, stem); }
    bool startsWithSchSwJOrW() const;
    // The position after the group of vowels and W's that begins at pos; `current` is unchanged.
    int skipVowels(int pos) const;

    // Vowels and E
    void encodeVowelGroup();
    bool skipSilentQueGue();
    bool isSilentOInIron() const;
    void encodeE();
    bool isSilentE() const;
    bool isPronouncedFinalE() const;
    bool isSilentEInCompound() const;
    bool prefixEndsBeforeSyllable(int n) const;
    bool tailIsListedSuffix(int n) const;
    bool isPronouncedEException() const;

    // B to F
    void encodeB();
    bool encodeSilentBBeforeT();
    void encodeD();
    bool encodeDG();
    bool encodeDJ();
    bool encodeDTDD();
    bool encodeDUAsJ();
    bool encodeDUOUS();
    bool skipSilentD();
    void encodeF();

    void encodeC();
    bool skipInitialSilentC();
    bool encodeCAsSBeforeA();
    bool encodeCAsSBeforeO();
    bool encodeCCIA();
    bool encodeCC();
    bool encodeCKCGCQ();
    bool encodeSoftC();
    bool isSilentCInCester() const;
    bool encodeItalianCE();
    bool encodeCI();
    bool encodeCEousCIous();
    bool skipSilentCBeforeTS();
    bool encodeCZ();
    bool encodeHungarianCS();

    bool encodeCH();
    bool encodeCHBeforeAE();
    bool encodeCHAsH();
    bool skipSilentCH();
    bool encodeCHInArch();
    bool encodeCHAsX();
    bool encodeCHInAche();
    bool encodeGermanicCH();
    bool isGermanicCH() const;
    bool encodeCHAsKByFollowingLetters();
    bool encodeCHAsKByPrecedingLetters();

    // G to N
    // G: the chain of encodeG, in the order it is tried.
    void encodeG();
    bool skipInitialSilentG();
    bool encodeGG();
    bool encodeGK();
    bool encodeGH();
    bool skipSilentG();
    bool encodeGN();
    bool encodeGLI();
    bool encodeInitialGBeforeEIY();
    bool encodeNGER();
    bool encodeGER();
    bool encodeGEL();
    bool encodeGBeforeEIY();
    bool encodeSoftGBeforeA();
    // The soft G: "J" in the primary key, the hard G in the alternate one.
    void addSoftG();
    // The hard G, with "J" in the alternate key.
    void addHardG();
    // The hard G before E or I: in both keys when the word begins with SCH, SW, J or W.
    void addHardGBeforeEI();
    // Tests for a G before E, I or Y; none appends anything.
    bool isEIOrYAt(int pos) const;
    bool isSoftInitialG() const;
    bool isHardGBeforeEI() const;
    bool isHardFinalGEWord() const;
    bool isHardGAfterN() const;
    bool isHardGInGENames() const;
    bool isHardGInEYWords() const;
    bool isHardGInGEGIQuad() const;
    // GH: the chain of encodeGH; encodeGHInNames is tried by encodeGHAsF.
    bool encodeGHAfterConsonant();
    bool encodeInitialGH();
    bool encodeALGH();
    bool encodeGHAsH();
    bool encodeUGHT();
    bool encodeGHInCompound();
    bool skipSilentGH();
    bool encodeGHAsF();
    bool encodeGHInNames();

    // H
    void encodeH();
    bool encodeSilentHInHonour();
    bool encodeInitialHS();
    bool encodeInitialHUA();
    bool skipSilentHBetweenVowels();
    bool encodeHBeforeVowel();

    // J: encode tries encodeSpanishJ, then encodeJInJojoba, then encodeJ.
    bool encodeSpanishJ();
    bool encodeJInJojoba();
    void encodeJ();
    bool encodeInitialJAsA();
    void encodeInitialJ();
    bool isJNameWithY() const;
    bool encodeSpanishJMedial();
    // True when encodeJ must not append "J" for this J; never moves `current`.
    bool encodeSilentJ();

    // K and N
    void encodeK();
    bool skipSilentKBeforeN();
    void encodeN();
    bool encodeNCE();

    // L. The position of the L is handed to the rules that run after `current` has passed it.
    void encodeL();
    void encodeVowelBeforeFinalL();
    bool encodeILELY();
    bool encodeLInColonel();
    bool skipSilentLTInAult();
    bool skipSilentFinalLInEuil();
    bool skipSilentLXInOulx();
    bool encodeLMLN();
    bool skipSilentLBeforeKFV();
    bool encodeOULD();
    // Moves `current` past the L (and a second L) and returns false unless an LL rule applied.
    bool advanceOverL();
    bool skipSilentFrenchLL();
    bool encodeSpanishLL();
    void addLFragment(int pos);
    bool encodeSyllabicLE(int pos);
    bool encodeLE(int pos);

    // M
    void encodeM();
    bool skipInitialSilentM();
    bool encodeMrMrs();
    bool encodeMacPrefix();
    bool encodeMPAsN();
    // Moves `current` past the M and any B, N or M that goes with it.
    void advanceOverM();
    bool isSilentBAfterMInShortWord() const;
    bool isPronouncedBAfterM() const;
    bool isSilentBAfterM() const;
    bool isPronouncedBInMB() const;
    bool isSilentNAfterM() const;

    // P to Z
    void encodeP();
    bool skipInitialSilentP();
    bool encodeSilentPBeforeT();
    bool encodePH();
    bool encodePPH();
    bool skipSilentPSInCorps();
    bool skipSilentFinalPInCoup();
    bool encodePNEUM();
    bool encodePSYCH();
    bool encodePSALM();
    void advanceOverP();

    void encodeQ();
    void encodeV();

    void encodeR();
    bool encodeSlavicRZ();
    bool isSilentR() const;
    // Appends "AR" for the R of a final RE after a consonant; leaves `current` to encodeR.
    bool encodeFrenchFinalRE();

    void encodeS();
    bool encodeSKJ();
    bool encodeInitialSW();
    bool encodeWordInitialSJ();
    bool startsWithSvName() const;
    bool startsWithShvName() const;
    bool encodeFrenchFinalS();
    bool skipSilentSInFrenchName();
    bool skipSilentSInIsle();
    // Sets alInserted when it appends "SAL" before a syllabic L.
    bool encodeSTL();
    bool encodeSInChristmas();
    bool encodeSTHM();
    bool encodeSTEN();
    bool encodeSInSugar();
    bool encodeSH();
    bool isSplitSH() const;
    // Appends "S" alone in "mischief", leaving the CH to the C rules.
    bool encodeSCH();
    bool isSchSaidSK() const;
    bool encodeSURE();
    bool encodeSUA();
    bool encodeSSION();
    bool encodeSSIA();
    bool encodeSIA();
    bool encodeSION();
    bool encodeSZ();
    bool encodeSC();
    bool encodeSIER();
    bool encodeSEAN();

    void encodeT();
    bool encodeInitialTCluster();
    bool encodeTCH();
    bool skipSilentFinalT();
    bool encodeTU();
    bool encodeTUE();
    bool encodeTURE();
    bool encodeTION();
    bool encodeTIENT();
    bool encodeTSCH();
    bool encodeTZSCH();
    bool encodeTHAsT();
    bool encodeTTH();
    bool encodeTH();

    void encodeW();
    bool skipInitialWR();
    bool encodeFinalWICZ();
    bool encodeWR();
    bool encodeInitialWVowel();
    bool encodeWH();
    bool encodeWAsV();
    // The word begins with a name whose initial W may be said as V.
    bool isWNameWithV() const;

    void encodeX();
    bool encodeInitialX();
    bool encodeGreekX();
    bool encodeXLuxurTeixeira();
    bool encodeXAsH();
    bool encodeXUAL();
    // Appends the ordinary "KS" (nothing for a silent final X) and always returns false.
    bool encodeXAsKS();

    void encodeZ();
    bool encodeZZ();
    bool encodeZAsJ();
    bool skipSilentZ();
    bool encodeGermanZ();
    bool encodeZH();
};
