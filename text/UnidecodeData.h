#pragma once

// The constant data behind the transliteration table, generated at build time.

// Number of pages that the data covers.
constexpr int kUnidecodePageDataCount = 188;

// Page i holds the entries of the code points unidecodePageNumbers[i] * 256 to that + 255: a
// NUL-terminated ASCII text of at most kUnidecodeMaxEntryLength characters (UnidecodeTable.h),
// or null where the data has no entry.
extern const char *const unidecodePageEntries[kUnidecodePageDataCount][256];

// The page numbers, ascending, parallel to unidecodePageEntries.
extern const unsigned short unidecodePageNumbers[kUnidecodePageDataCount];
