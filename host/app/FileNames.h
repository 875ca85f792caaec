#pragma once

#include <QChar>

// A file's name, and any argument of the command line, is bytes, and the program reads them as
// UTF-8: each byte that is not part of a valid sequence is kept as the lone low surrogate
// U+DC00 plus the byte (U+DC80 to U+DCFF), which no valid text holds, and is written back as
// that very byte. Valid UTF-8 reads as it always does.
//
// Made the codec of the locale, this is what QString::fromLocal8Bit and toLocal8Bit, and so
// QFile::decodeName and encodeName, do in the whole process: every QFile, QDir and QFileInfo of
// the program, the core library and the plug-in opens the file whose name was given, whatever
// the locale. Another lone surrogate, which no name's bytes give, is written as UTF-8 would
// write its code point: bytes that are not valid UTF-8, and so the name of no file whose name is
// text. Call once, before the first use of a file name.
void keepFileNameBytes();

// Whether the unit is a byte of a name that was not valid UTF-8, kept as above; it is one when
// it is not the second half of a surrogate pair.
inline bool isKeptByte(QChar unit)
{
    return unit.unicode() >= 0xDC80 && unit.unicode() <= 0xDCFF;
}
