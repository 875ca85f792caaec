/*
 * Wraps the CLD2 library so that callers see only Qt types and plain integers. detect() translates
 * the hints into CLD2's structure, runs the detection and converts the answers to the field types
 * of LanguageDetection; the other functions map between language numbers and names or codes. The
 * numbers are CLD2's own enum values, passed on by casts.
 */
#include "LanguageDetector.h"

#include "EncodingNames.h"

// The detector's public header needs FILE before it.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <vector>

// The headers repeat CLD2's numbers so that their users need no CLD2 header. A library with other
// values stops the build here instead of mislabelling languages or encodings.
static_assert(CLD2::NUM_ENCODINGS == kEncodingNameCount);
static_assert(CLD2::UTF8 == kUtf8Encoding);
static_assert(CLD2::UNKNOWN_LANGUAGE == LanguageDetector::kUnknownLanguage);
static_assert(CLD2::NUM_LANGUAGES == LanguageDetector::kLanguageCount);
static_assert(CLD2::kCLDFlagBestEffort == LanguageDetector::kBestEffortFlag);

namespace LanguageDetector {

void detect(const QByteArray &utf8, bool plainText, const LanguageHints &hints, int flags,
            LanguageDetection &result)
{
    const CLD2::CLDHints cldHints = {
        hints.contentLanguage ? hints.contentLanguage->constData() : nullptr,
        hints.topLevelDomain ? hints.topLevelDomain->constData() : nullptr, hints.encoding,
        static_cast<CLD2::Language>(hints.language)};
    // Locals where the types differ: enum, int and bool are converted below, while scores and byte
    // count go straight into result.
    CLD2::Language language[3];
    int percent[3];
    bool isReliable = false;
    CLD2::ExtDetectLanguageSummary(utf8.constData(), utf8.size(), plainText, &cldHints, flags,
                                   language, percent, result.normalizedScore, nullptr,
                                   &result.textBytes, &isReliable);
    for (int i = 0; i < 3; ++i) {
        result.language[i] = language[i];
        result.percent[i] = percent[i];
    }
    result.isReliable = isReliable ? 1 : 0;
}

int languageFromName(const QByteArray &utf8)
{
    return CLD2::GetLanguageFromName(utf8.constData());
}

const QString &languageName(int language)
{
    // Built on the first call and never changed afterwards, so references to its elements stay
    // valid.
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        list.reserve(CLD2::NUM_LANGUAGES);
        for (int i = 0; i < CLD2::NUM_LANGUAGES; ++i)
            list.push_back(
                QString::fromLatin1(CLD2::LanguageDeclaredName(static_cast<CLD2::Language>(i))));
        return list;
    }();
    static const QString unknown = names[kUnknownLanguage];
    // Both branches are lvalues, so no reference to a temporary is returned; -1 and 614 give the
    // unknown language's name.
    return language >= 0 && language < int(names.size()) ? names[language] : unknown;
}

QString languageCode(int language)
{
    if (language < 0 || language >= kLanguageCount)
        return QString();
    return QString::fromLatin1(CLD2::LanguageCode(static_cast<CLD2::Language>(language)));
}

} // namespace LanguageDetector
