#pragma once

#include <QChar>
#include <vector>

class StringVectorRBT;

// Turns a text into the words of the word bag. The text is read as code points; each one is
// replaced by the case-folded code points of its decomposition without non-spacing marks (or by
// its own case-folded form). Tabs and spaces split it into chunks; inside a chunk everything but
// letters, numbers, percent-like signs and currency symbols is a break between words. Entries of
// an optional phrase list stay whole across breaks, a hyphen at a line end can join two pieces,
// numbers are trimmed and over-long words are dropped. Each word reaches the sink as UTF-8.
//
// The tokeniser holds scratch memory only; the phrase list is borrowed and must outlive
// every call. A tokeniser is used by one thread at a time.
class BagOfWordTokenizer
{
public:
    class WordSink
    {
    public:
        virtual ~WordSink() = default;
        // bytes[0, length) is the word; bytes[length] is writable scratch that the sink may
        // overwrite for the time of the call but must give back unchanged.
        virtual void addWord(char *bytes, int length) = 0;
    };

    int maxWordLen = 40;
    bool eol = false;
    const StringVectorRBT *phrases = nullptr;

    void collectWords(const QChar *text, int units, WordSink &sink);

    // Most code points one character can fold to (U+FDFA decomposes into 18).
    static constexpr int maxFoldedCodePoints = 18;

    // Reads one code point at cursor (a surrogate pair, or any single unit) and advances past
    // it; writes its folded code points to out (room for maxFoldedCodePoints) and returns how
    // many, possibly 0.
    static int nextFoldedCodePoints(const QChar *&cursor, const QChar *end, char32_t *out);

    // Narrows [start, end) around a number: "100%" keeps "%", "$100" keeps "$", "2014"
    // becomes empty, "3d" and "abc123" stay as they are.
    static void trimNumberToken(const char32_t *&start, const char32_t *&end);
    // The same on UTF-8 bytes, knowing only ASCII digits, '$' and '%'.
    static void trimNumberBytes(const char *&start, const char *&end);

    // Writes the UTF-8 form of codePoints[0, n), NUL-terminated, over the same memory (which
    // must hold n + 1 code points) and returns its byte count without the NUL. With positions,
    // entries 1 to positionCount - 2 are non-decreasing code point positions and become the
    // byte offsets at which those code points begin; the last entry becomes the byte count.
    static int encodeUtf8(char32_t *codePoints, int n, int *positions = nullptr,
                          int positionCount = 0);

private:
    char32_t *reserve(std::size_t codePoints);
    void processChunk(int n, WordSink &sink);
    void joinLineEndHyphens(int &n);
    void addPieces(int leadingBreaks, WordSink &sink);
    void addPhrasePieces(int n, int leadingBreaks, WordSink &sink);
    void addCodePointWord(char32_t *start, int n, WordSink &sink);
    int findPhraseSpan(char *bytes, int length) const;

    std::vector<char32_t> scratchCells;
    // Entry 0 is -1, then the chunk's break positions, then (once complete) the chunk's end.
    std::vector<int> breakPositions;
    std::vector<int> byteSpans;
};
