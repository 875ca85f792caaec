// The phonetic encoder on arbitrary UTF-16, upper-cased as the action does: both keys are
// upper-case ASCII letters and "0" within the length limit. The first byte chooses the settings.

#include "fuzz_input.h"

#include "Metaphone3.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Metaphone3 encoder;
    encoder.maxKeyLength = 1 + (data[0] & 0x1F);
    encoder.encodeVowels = data[0] & 0x20;
    encoder.encodeExact = data[0] & 0x40;
    encoder.word = fuzz::utf16(data + 1, size - 1).toUpper();
    encoder.length = encoder.word.size();
    encoder.encode();
    for (const QString *key : {&encoder.primary, &encoder.alternate}) {
        if (key->size() > encoder.maxKeyLength)
            std::abort();
        for (QChar c : *key)
            if ((c < QLatin1Char('A') || c > QLatin1Char('Z')) && c != QLatin1Char('0'))
                std::abort();
    }
    return 0;
}
