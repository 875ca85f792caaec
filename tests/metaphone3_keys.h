#pragma once

// The encoder's four modes, and tables of words with their keys in a mode.

#include "Metaphone3.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <string>

enum Mode
{
    Plain,
    Vowels,
    Exact,
    VowelsExact
};

inline void setMode(Metaphone3 &m, Mode mode)
{
    m.encodeVowels = mode == Vowels || mode == VowelsExact;
    m.encodeExact = mode == Exact || mode == VowelsExact;
}

// The word's keys in the mode from the encoder m, as "primary/alternate", the alternate side
// empty when the encoder left it empty.
inline std::string keysOf(Metaphone3 &m, const QString &word, Mode mode)
{
    setMode(m, mode);
    m.word = word;
    m.length = word.size();
    m.encode();
    return (m.primary + QLatin1Char('/') + m.alternate).toStdString();
}

// The same from a new encoder.
inline std::string encodeWith(const QString &word, Mode mode, int maxKeyLength = 32)
{
    Metaphone3 m;
    m.maxKeyLength = maxKeyLength;
    return keysOf(m, word, mode);
}

struct Row
{
    const char *word; // in UTF-8
    Mode mode;
    const char *keys; // as keysOf gives them
};

// Each row's keys, from one encoder that goes from word to word.
inline void expectKeys(std::initializer_list<Row> rows)
{
    Metaphone3 m;
    m.maxKeyLength = 32;
    for (const Row &row : rows)
        EXPECT_EQ(keysOf(m, QString::fromUtf8(row.word), row.mode), row.keys)
            << row.word << " in mode " << row.mode;
}
