#pragma once

#include <QString>

// Texts longer than this are upper-cased piece by piece.
constexpr int kUpperCasePiece = 1024;

// upperCase's way for the longer texts.
QString upperCaseInPieces(const QString &text);

// The text in upper case, equal to QString::toUpper's for every text, in time linear in its
// length. QString::toUpper writes each code point that becomes several units (the sharp s
// becomes "SS") into its result by moving everything after it, so a text with many of them
// takes time that grows with its length times their number. A longer text is therefore
// upper-cased in pieces of kUpperCasePiece units, one more where a surrogate pair would
// straddle the end of a piece, so that every move stays within one piece.
//
// The one exception is a text with a high surrogate that no low surrogate follows: toUpper
// takes it with the next unit, whatever that is, and what it makes of the rest then depends on
// all of the text, so such a text is upper-cased whole, by toUpper itself.
inline QString upperCase(const QString &text)
{
    return text.size() <= kUpperCasePiece ? text.toUpper() : upperCaseInPieces(text);
}
