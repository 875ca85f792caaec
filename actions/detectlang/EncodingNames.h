#pragma once

#include <QStringView>

// The text encodings that a language hint may name, indexed by the detector's encoding number.

constexpr int kEncodingNameCount = 75;
constexpr int kUtf8Encoding = 22;

extern const char *const encodingNames[kEncodingNameCount];

// The number of the encoding that is named exactly (case-sensitive) name, or -1.
int findEncoding(QStringView name);
