#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the detector found in one text: its three most likely languages, best first.
// The numeric fields have the types of the output cells that point at them.
struct LanguageDetection
{
    int language[3] = {};
    double percent[3] = {};         // share of the text in each language, 0 to 100
    double normalizedScore[3] = {}; // score against normal text of that language
    std::int32_t textBytes = 0;     // bytes of text that were scored
    std::int32_t isReliable = 0;    // 1 when the best language is clearly ahead
};

// Hints from outside the text. A null pointer means no hint; the bytes must stay alive until
// detect() returns.
struct LanguageHints
{
    const QByteArray *contentLanguage = nullptr; // an HTTP Content-Language value, "mi,en"
    const QByteArray *topLevelDomain = nullptr;  // "id"
    int encoding;                                // an index of encodingNames
    int language;                                // a language number
};

// The language detector: stateless, thread-safe, and working on read-only tables.
namespace LanguageDetector {

constexpr int kUnknownLanguage = 26;
constexpr int kLanguageCount = 614;     // the language numbers are 0 to kLanguageCount - 1
constexpr int kBestEffortFlag = 0x4000; // answer even for very short text

// Detects the language of utf8, which must be exactly what QString::toUtf8 gives: the detector
// may read the NUL that follows the bytes. plainText false means HTML (tags are skipped, entities
// expanded).
void detect(const QByteArray &utf8, bool plainText, const LanguageHints &hints, int flags,
            LanguageDetection &result);

// The number of a language named by its name or code ("fr", "FRENCH", "en-Latn-GB"), or
// kUnknownLanguage.
int languageFromName(const QByteArray &utf8);

// The upper-case identifier of a language number, "ENGLISH"; scripts are in mixed case, "X_Latin".
// The text is shared and lives until the process ends.
const QString &languageName(int language);

// The code of a language number, "en", "zh-Hant" or "xx-Takr"; empty for a number that has none
// and for one out of range.
QString languageCode(int language);

} // namespace LanguageDetector
