#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// What becomes of a character that the transliteration table has no entry for. The numbers are
// those of the saved setting; any other number acts as Preserve.
enum class UnknownCharacter : int
{
    Ignore = 0,   // dropped
    Strict = 1,   // the conversion fails
    Replace = 2,  // the replacement text is put in its place
    Preserve = 3, // kept as it is
};

// Converts UTF-16 text into its ASCII transliteration, unit by unit, straight between the byte
// buffers of text cells. The transliteration table must be built (buildUnidecodePages()).
class Transliterator
{
public:
    // err: a UnknownCharacter number. replacement: the text of mode Replace; "?" when empty.
    Transliterator(int err, const QString &replacement);

    // The most units that one input unit can become; an output buffer for n input units needs
    // n * growthFactor() units.
    int growthFactor() const { return growth_; }

    // Converts count UTF-16LE units at in (any alignment) into UTF-16LE units at out, which must
    // hold count * growthFactor() units. Returns the number of units written, or -1 when mode
    // Strict meets a character without entry.
    std::int64_t convert(const unsigned char *in, std::int64_t count, unsigned char *out) const;

private:
    UnknownCharacter mode_;
    QString replacement_;
    int growth_;
};
