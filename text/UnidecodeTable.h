#pragma once

// The transliteration table: for a code point, the ASCII text that stands for it.
//
// The table is built once per process by buildUnidecodePages() and read without a lock from then
// on; it is never changed or freed. A caller must have called buildUnidecodePages() (on any thread,
// as long as that call happens before its reads, as a run's init does before its steps) and seen
// it succeed before it calls unidecodeEntry().

// One page: 256 entries, each a NUL-terminated ASCII text or null for "no entry".
using UnidecodePage = const char *const *;

// Pages 0 to 502: code points up to U+1F6FF.
constexpr int kUnidecodePageCount = 503;

// The longest entry, in characters; output buffers are sized on it. The generated data is
// checked against it when it is compiled.
constexpr int kUnidecodeMaxEntryLength = 13;

// The pages by page number, null for a page without data. Null until built.
extern const UnidecodePage *unidecodePages;

// Builds unidecodePages unless it is built already, under a process-wide mutex. Returns false,
// leaving it null, when the page array cannot be allocated; a later call tries again.
bool buildUnidecodePages();

// The entry of a code point: null when the table has none, an empty text when the character
// transliterates to nothing.
inline const char *unidecodeEntry(char32_t codePoint)
{
    const char32_t page = codePoint >> 8;
    if (page >= kUnidecodePageCount || !unidecodePages[page])
        return nullptr;
    return unidecodePages[page][codePoint & 0xFF];
}
