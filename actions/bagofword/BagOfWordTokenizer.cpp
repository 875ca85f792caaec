/*
 * Cuts UTF-16 text into case-folded words and hands them to a WordSink as UTF-8. collectWords
 * splits the text into chunks at tabs and space separators, writes the folded code points to
 * scratchCells and notes in breakPositions where non-word characters stand. processChunk takes a
 * chunk without breaks as one word; otherwise addPieces gives the pieces between breaks, or
 * addPhrasePieces first tries the phrase list. UTF-8 is written over the code points it comes
 * from, and the next chunk reuses the same buffer, so a word passed to the sink stays in place
 * only for a short time.
 */
#include "BagOfWordTokenizer.h"

#include "StringVectorRBT.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char32_t perMilleSign = 0x2030;
constexpr char32_t perTenThousandSign = 0x2031;
constexpr char32_t replacementCharacter = 0xFFFD;

// The flags combine: '$' is WordPart and Sign, a space is Skipped and EndsChunk. A code point
// without flags, such as '-', is a break that stays inside its chunk.
enum CodePointClass : unsigned char
{
    WordPart = 1,  // letter, number, currency or percent-like sign: not a break
    Skipped = 2,   // white space before a chunk
    EndsChunk = 4, // tab or space separator: ends a chunk
    Digit = 8,
    Sign = 16,
};

unsigned char classifyByQt(char32_t cp)
{
    unsigned char flags = 0;
    switch (QChar::category(uint(cp))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        flags = WordPart;
        break;
    case QChar::Number_DecimalDigit:
        flags = WordPart | Digit;
        break;
    case QChar::Symbol_Currency:
        flags = WordPart | Sign;
        break;
    case QChar::Separator_Space:
        flags = Skipped | EndsChunk;
        break;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        flags = Skipped;
        break;
    default:
        break;
    }
    // Qt puts the percent-like signs among punctuation, which would make them breaks. As word
    // parts they keep "50%" together for the number trim.
    if (cp == '%' || cp == perMilleSign || cp == perTenThousandSign)
        flags |= WordPart | Sign;
    // Qt classes tab to carriage return as control characters, so the switch gives them no flag. A
    // line feed is skipped ahead of a chunk but does not end one, which keeps a word hyphenated at
    // a line end in a single chunk for joinLineEndHyphens.
    if (cp >= 9 && cp <= 13)
        flags |= Skipped;
    if (cp == '\t')
        flags |= EndsChunk;
    return flags;
}

// Filled from classifyByQt itself, so the quick path and the general one cannot disagree about
// ASCII.
const std::array<unsigned char, 128> asciiClasses = [] {
    std::array<unsigned char, 128> table{};
    for (char32_t cp = 0; cp < 128; ++cp)
        table[cp] = classifyByQt(cp);
    return table;
}();

inline unsigned char classify(char32_t cp)
{
    return cp < 128 ? asciiClasses[cp] : classifyByQt(cp);
}

inline bool has(char32_t cp, CodePointClass c)
{
    return classify(cp) & c;
}

inline char32_t foldCase(char32_t cp)
{
    if (cp < 128)
        return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    return QChar::toCaseFolded(uint(cp));
}

char32_t decodeUtf16(const QChar *&cursor, const QChar *end)
{
    // The cursor moves by at least one unit, so the loops of the callers come to an end. A
    // surrogate without its partner is returned as it is.
    const char16_t unit = cursor++->unicode();
    if (QChar::isHighSurrogate(unit) && cursor < end && cursor->isLowSurrogate())
        return QChar::surrogateToUcs4(unit, cursor++->unicode());
    return unit;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiSign(char c)
{
    // These are the ASCII characters that classify marks as Sign. The bytes of a longer UTF-8
    // sequence match neither this test nor the digit test.
    return c == '$' || c == '%';
}

// The number trim shared by the code point and the byte forms: a sign before trailing digits
// near the start, or a sign after leading digits near the end, is all that is kept.
template <typename T, typename IsDigit, typename IsSign>
void trimNumber(const T *&start, const T *&end, IsDigit isDigit, IsSign isSign)
{
    if (start >= end)
        return;
    // Digits at the end: "$12" becomes "$" and "us$100" becomes "us$", while "abc12" stays whole
    // because 'c' is not a sign. The backward loop needs no bounds test, since start[0] is known
    // not to be a digit.
    if (!isDigit(start[0]) && isDigit(end[-1])) {
        const T *x = end - 1;
        while (isDigit(*x))
            --x;
        if (x - start < 3 && isSign(*x))
            end = x + 1;
    } else if (isDigit(start[0])) {
        // Digits at the start: "12%" becomes "%". A token of digits alone, such as "2024", becomes
        // empty, which callers must test for. "12a3" stays whole, since 'a' is not a sign.
        const T *x = start;
        while (x < end && isDigit(*x))
            ++x;
        if (x == end)
            end = start;
        else if (end - x <= 2 && isSign(*x))
            start = x;
    }
}

// A character beyond ASCII: its decomposition without non-spacing marks, or itself, folded.
int foldThroughQt(const QChar *&cursor, const QChar *end, char32_t *out)
{
    const char32_t cp = decodeUtf16(cursor, end);
    // An accented letter loses its accent here: U+00E9 decomposes into 'e' and a non-spacing
    // acute, and 'e' alone is kept.
    const QString decomposition = QChar::decomposition(uint(cp));
    if (decomposition.isEmpty()) {
        out[0] = foldCase(cp);
        return 1;
    }
    // The count may exceed 1, as for the ligature U+FB01, which gives 'f' and 'i', or be 0 when
    // the decomposition consists of non-spacing marks alone.
    int written = 0;
    const QChar *part = decomposition.constData();
    const QChar *partEnd = part + decomposition.size();
    while (part < partEnd) {
        const char32_t c = decodeUtf16(part, partEnd);
        if (QChar::category(uint(c)) != QChar::Mark_NonSpacing)
            out[written++] = foldCase(c);
    }
    return written;
}

} // namespace

// ASCII by table, anything else through Qt.
int BagOfWordTokenizer::nextFoldedCodePoints(const QChar *&cursor, const QChar *end, char32_t *out)
{
    // The unit is read without a bounds test, so callers must make sure that cursor is before end.
    if (cursor->unicode() < 128) {
        out[0] = foldCase(cursor->unicode());
        ++cursor;
        return 1;
    }
    return foldThroughQt(cursor, end, out);
}

void BagOfWordTokenizer::trimNumberToken(const char32_t *&start, const char32_t *&end)
{
    trimNumber(
        start, end, [](char32_t c) { return has(c, Digit); },
        [](char32_t c) { return has(c, Sign); });
}

void BagOfWordTokenizer::trimNumberBytes(const char *&start, const char *&end)
{
    trimNumber(start, end, isAsciiDigit, isAsciiSign);
}

int BagOfWordTokenizer::encodeUtf8(char32_t *codePoints, int n, int *positions, int positionCount)
{
    // Encoding in place works because at most 4 * i bytes exist before code point i is read, and
    // that one adds no more than four. The terminator may fall into the cell after the last code
    // point, so that cell must exist and be free to overwrite.
    auto *out = reinterpret_cast<unsigned char *>(codePoints);
    int i = 0;
    // Without positions, the ASCII start that is most often the whole word goes first, one
    // store a code point; byte i lies in code point i / 4, which has been read by then.
    if (!positions)
        for (; i < n && codePoints[i] < 0x80; ++i)
            out[i] = static_cast<unsigned char>(codePoints[i]);
    int written = i;
    int next = 1;
    const int lastPosition = positionCount - 1;
    for (; i < n; ++i) {
        // Positions must ascend; each is replaced when the loop reaches its code point. For "a-b"
        // with U+00E9 in place of 'b', the positions 0, 1, 2, 3 become 0, 1, 2, 4. The inner loop
        // is a while because an empty piece has equal start and end.
        while (positions && next < lastPosition && positions[next] == i)
            positions[next++] = written;
        char32_t cp = codePoints[i];
        if (cp < 0x80) {
            out[written++] = static_cast<unsigned char>(cp);
            continue;
        }
        if (cp >= 0x110000)
            cp = replacementCharacter;
        if (cp < 0x800) {
            out[written++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            out[written++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out[written++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            out[written++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            out[written++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            out[written++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            out[written++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            out[written++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            out[written++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    // Positions equal to n are not met in the loop above and receive the full byte length, as for
    // the empty last piece of "new-york,".
    while (positions && next < lastPosition)
        positions[next++] = written;
    if (positions && lastPosition > 0)
        positions[lastPosition] = written;
    out[written] = 0;
    return written;
}

char32_t *BagOfWordTokenizer::reserve(std::size_t codePoints)
{
    // Growing to at least double the size keeps reallocations rare over many chunks. The buffer
    // may move, so pointers obtained earlier must not be used after a call.
    if (scratchCells.size() < codePoints)
        scratchCells.resize(std::max(codePoints, scratchCells.size() * 2));
    return scratchCells.data();
}

void BagOfWordTokenizer::collectWords(const QChar *text, int units, WordSink &sink)
{
    if (breakPositions.empty())
        breakPositions.reserve(100);
    const QChar *cursor = text;
    const QChar *end = text + units;
    // Room for the rest of the text at one code point a unit, plus one character of any
    // length; checked again after each character that may give more than one.
    const auto room = [&](int used) {
        return reserve(std::size_t(used) + std::size_t(end - cursor) + maxFoldedCodePoints + 1);
    };
    while (cursor < end) {
        char32_t *cps = room(0);
        int got = nextFoldedCodePoints(cursor, end, cps);
        if (got == 0 || (got == 1 && has(cps[0], Skipped)))
            continue;
        // Entry 0 stands for a break just before the chunk. Piece j then runs from
        // breakPositions[j] + 1 up to breakPositions[j + 1], with no special case for the first.
        breakPositions.resize(1);
        breakPositions[0] = -1;
        int n = 0;
        for (;;) {
            for (int p = n; p < n + got; ++p)
                if (!has(cps[p], WordPart))
                    breakPositions.push_back(p);
            n += got;
            // A run of ASCII units, the common case: one table look-up each, and the room
            // taken for the rest of the text holds them.
            bool endsChunk = false;
            while (cursor < end && cursor->unicode() < 128) {
                const char32_t cp = foldCase(cursor++->unicode());
                const unsigned char flags = asciiClasses[cp];
                endsChunk = flags & EndsChunk;
                if (endsChunk)
                    break;
                if (!(flags & WordPart))
                    breakPositions.push_back(n);
                cps[n++] = cp;
            }
            if (endsChunk || cursor >= end)
                break;
            // cps is taken anew because the buffer may have moved; the n code points already
            // collected are kept.
            cps = room(n);
            got = nextFoldedCodePoints(cursor, end, cps + n);
            if (got == 0 || (got == 1 && has(cps[n], EndsChunk)))
                break;
        }
        cps[n] = 0;
        processChunk(n, sink);
    }
}

void BagOfWordTokenizer::processChunk(int n, WordSink &sink)
{
    char32_t *cps = scratchCells.data();
    // The number of breaks, without the entry at the front.
    const int m = int(breakPositions.size()) - 1;
    if (m == 0) {
        const char32_t *start = cps;
        const char32_t *end = cps + n;
        trimNumberToken(start, end);
        const int length = int(end - start);
        // maxWordLen is a limit in code points, not in UTF-8 bytes.
        if (length > 0 && length <= maxWordLen)
            addCodePointWord(cps + (start - cps), length, sink);
        return;
    }
    // A chunk of nothing but breaks, such as "--", holds no word.
    if (m == n)
        return;
    // Joining must come before the leading breaks are counted and the closing entry is added,
    // since it shortens the chunk and renumbers the breaks.
    if (eol)
        joinLineEndHyphens(n);
    // Leading breaks sit at positions 0, 1 and so on, so "(new" has one and its pieces start at
    // index 1. Passing over them guarantees that the first piece is not empty.
    int leadingBreaks = 0;
    while (leadingBreaks < int(breakPositions.size()) - 1 &&
           breakPositions[leadingBreaks + 1] == leadingBreaks)
        ++leadingBreaks;
    // The end of the chunk acts as a final break, so the last piece has an end like the others.
    breakPositions.push_back(n);
    if (phrases)
        addPhrasePieces(n, leadingBreaks, sink);
    else
        addPieces(leadingBreaks, sink);
}

// "inter-" at a line end followed by "national" gives "international": the dash and the run of
// breaks right after it (the line end) leave the chunk.
void BagOfWordTokenizer::joinLineEndHyphens(int &n)
{
    char32_t *cps = scratchCells.data();
    for (int i = 1; i < int(breakPositions.size());) {
        const int q = breakPositions[i];
        // The test against n is needed because the cell at n holds 0, itself a control character:
        // a dash at the very end would otherwise look like one before a line end.
        if (QChar::category(uint(cps[q])) != QChar::Punctuation_Dash || q + 1 >= n ||
            QChar::category(uint(cps[q + 1])) != QChar::Other_Control) {
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < int(breakPositions.size()) && breakPositions[i + run] == q + run)
            ++run;
        // In "inter-", line feed, "national" the dash is at 5 and the run is 2, so the eight
        // letters from 7 and the terminator move to 5 and n drops from 15 to 13.
        std::memmove(cps + q, cps + q + run, sizeof(char32_t) * (n + 1 - q - run));
        n -= run;
        // The removed breaks make way for the next one at the same index, so i does not advance
        // here. Later breaks shift by the same amount as the text.
        breakPositions.erase(breakPositions.begin() + i, breakPositions.begin() + i + run);
        for (int k = i; k < int(breakPositions.size()); ++k)
            breakPositions[k] -= run;
    }
}

void BagOfWordTokenizer::addPieces(int leadingBreaks, WordSink &sink)
{
    char32_t *cps = scratchCells.data();
    const int m = int(breakPositions.size()) - 2;
    // Pieces are encoded in place from left to right. The bytes and terminator of one reach no
    // further than the break after it, so the next piece is still intact when its turn comes.
    for (int j = leadingBreaks; j <= m; ++j) {
        const int first = breakPositions[j] + 1;
        const int length = breakPositions[j + 1] - first;
        if (length == 0 || length > maxWordLen)
            continue;
        const char32_t *start = cps + first;
        const char32_t *end = start + length;
        trimNumberToken(start, end);
        if (end > start)
            addCodePointWord(cps + (start - cps), int(end - start), sink);
    }
}

// With a phrase list the chunk is looked up whole, then with its first or last piece (or both)
// cut off, so that "the.new-york.times" gives "the", "new-york" and "times".
void BagOfWordTokenizer::addPhrasePieces(int n, int leadingBreaks, WordSink &sink)
{
    const int m = int(breakPositions.size()) - 2;
    // Entry 0 is unused; then the start and the end of every piece, as code point positions
    // that encodeUtf8 turns into byte offsets. A piece starts after the whole of its break.
    byteSpans.resize(2 * (m + 1) + 1);
    for (int j = 0; j <= m; ++j) {
        byteSpans[1 + 2 * j] = breakPositions[j] + 1;
        byteSpans[2 + 2 * j] = breakPositions[j + 1];
    }
    // From here on the buffer holds bytes, the code points are gone, and byteSpans counts in
    // bytes.
    const int total = encodeUtf8(scratchCells.data(), n, byteSpans.data(), int(byteSpans.size()));
    char *bytes = reinterpret_cast<char *>(scratchCells.data());
    const auto pieceStart = [this](int j) { return byteSpans[1 + 2 * j]; };
    const auto pieceEnd = [this](int j) { return byteSpans[2 + 2 * j]; };
    const auto addSpan = [&](int from, int to) { sink.addWord(bytes + from, to - from); };
    const auto isPhrase = [&](int from, int to) {
        return to > from && findPhraseSpan(bytes + from, to - from) >= 0;
    };

    // The tries run from the longest span to shorter ones and the first match wins, so a listed
    // phrase is not split when it fills the whole chunk.
    if (isPhrase(0, total)) {
        addSpan(0, total);
        return;
    }
    const int first = leadingBreaks;
    const int pieces = m + 1 - first;
    // With fewer than three pieces, cutting one off would leave no more than a single piece, which
    // the loop at the end handles.
    if (pieces >= 3) {
        if (isPhrase(pieceStart(first + 1), total)) {
            addSpan(pieceStart(first), pieceEnd(first));
            addSpan(pieceStart(first + 1), total);
            return;
        }
        // The last piece is empty when the chunk ends in a break: "new-york," matches without its
        // last piece, and nothing is left to add after it.
        const bool lastPieceEmpty = pieceEnd(m) == pieceStart(m);
        if (isPhrase(pieceStart(first), pieceEnd(m - 1))) {
            addSpan(pieceStart(first), pieceEnd(m - 1));
            if (!lastPieceEmpty)
                addSpan(pieceStart(m), pieceEnd(m));
            return;
        }
        // In "the.new-york.times" the pieces start at bytes 0, 4, 8 and 13. The span from 4 to 12
        // is "new-york", and the outer pieces are added around it.
        if (pieces >= 4 && isPhrase(pieceStart(first + 1), pieceEnd(m - 1))) {
            addSpan(pieceStart(first), pieceEnd(first));
            addSpan(pieceStart(first + 1), pieceEnd(m - 1));
            if (!lastPieceEmpty)
                addSpan(pieceStart(m), pieceEnd(m));
            return;
        }
    }
    for (int j = first; j <= m; ++j) {
        const char *start = bytes + pieceStart(j);
        const char *end = bytes + pieceEnd(j);
        if (start == end)
            continue;
        // The byte form of the trim is needed because the code points have been overwritten; a
        // piece made of digits alone comes back empty and is dropped.
        trimNumberBytes(start, end);
        if (end > start)
            sink.addWord(bytes + (start - bytes), int(end - start));
    }
}

void BagOfWordTokenizer::addCodePointWord(char32_t *start, int n, WordSink &sink)
{
    const int length = encodeUtf8(start, n);
    sink.addWord(reinterpret_cast<char *>(start), length);
}

int BagOfWordTokenizer::findPhraseSpan(char *bytes, int length) const
{
    // The look-up needs a terminated string, so the byte after the span is replaced for the
    // moment. It belongs to the following break or to the terminator and must be put back before
    // other spans are used.
    const char kept = bytes[length];
    bytes[length] = '\0';
    const int index = phrases->find(bytes);
    bytes[length] = kept;
    return index;
}
