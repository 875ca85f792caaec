#pragma once

#include <QString>
#include <QStringView>

// How a message quotes a text of its input: a file's name, a column's, a value, a setting. A
// message may have lines of its own, but what it quotes stays on the line it is quoted on, so
// that no input can make a message seem two. Inline, so that the plug-in takes them from the
// header alone.

// The most bytes of UTF-8 that an excerpt keeps.
constexpr int kExcerptBytes = 40;

// The text with each line feed written as \n. The other line ends, and the characters that a
// terminal takes as commands, are escaped where the whole message is shown.
inline QString quotedLine(QStringView text)
{
    QString line = text.toString();
    return line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// A text that may be long, such as a value, quoted in part: as much of its start as takes
// kExcerptBytes bytes of UTF-8 at most, cut where a character begins, and "…" after it when the
// text goes on; on one line, as quotedLine writes it. A surrogate without its other half counts
// as a character.
inline QString quotedExcerpt(QStringView text)
{
    int end = 0, bytes = 0;
    while (end < text.size()) {
        const char16_t c = text.at(end).unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (bytes > kExcerptBytes)
            break;
        end += pair ? 2 : 1;
    }
    if (end == text.size())
        return quotedLine(text);
    return quotedLine(text.left(end)) + QChar(0x2026);
}
