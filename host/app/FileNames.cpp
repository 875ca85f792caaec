#include "FileNames.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

// The length of the valid UTF-8 sequence that begins at p, of which n bytes are there: 0 when
// none begins there, and -1 when the n bytes are the start of one that goes on past them.
int sequenceAt(const uchar *p, int n)
{
    const uchar lead = p[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong form
        high = lead == 0xED ? 0x9F : high; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;   // no overlong form
        high = lead == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (i == n)
            return -1;
        if (p[i] < (i == 1 ? low : 0x80) || p[i] > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

char32_t codePointOf(const uchar *p, int length)
{
    static constexpr uchar kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = p[0] & kLeadBits[length];
    for (int i = 1; i < length; ++i)
        c = c << 6 | (p[i] & 0x3F);
    return c;
}

void appendUtf8(char32_t c, QByteArray *out)
{
    if (c < 0x80) {
        out->append(char(c));
    } else if (c < 0x800) {
        out->append(char(0xC0 | c >> 6));
        out->append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->append(char(0xE0 | c >> 12));
        out->append(char(0x80 | (c >> 6 & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    } else {
        out->append(char(0xF0 | c >> 18));
        out->append(char(0x80 | (c >> 12 & 0x3F)));
        out->append(char(0x80 | (c >> 6 & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    }
}

// UTF-8 that keeps the bytes which are not UTF-8 (see FileNames.h). Between the pieces of a
// stream, the state holds the bytes of a sequence cut short, or the first half of a surrogate
// pair.
class ByteKeepingUtf8 : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8, other bytes kept"); }
    // No number of the registry: the codec is none of its encodings.
    int mibEnum() const override { return -106; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        QByteArray bytes;
        if (state && state->remainingChars > 0) {
            for (int i = 0; i < state->remainingChars; ++i)
                bytes.append(char(state->state_data[i]));
            state->remainingChars = 0;
        }
        bytes.append(in, length);
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        const int n = bytes.size();
        QString text;
        text.reserve(n);
        for (int i = 0; i < n;) {
            const int k = sequenceAt(p + i, n - i);
            if (k < 0 && state) {
                for (int j = i; j < n; ++j)
                    state->state_data[state->remainingChars++] = p[j];
                break;
            }
            if (k <= 0) {
                text += QChar(char16_t(kKeptByteBase + p[i]));
                ++i;
                continue;
            }
            const char32_t c = codePointOf(p + i, k);
            if (QChar::requiresSurrogates(c)) {
                text += QChar(QChar::highSurrogate(c));
                text += QChar(QChar::lowSurrogate(c));
            } else {
                text += QChar(char16_t(c));
            }
            i += k;
        }
        return text;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        QByteArray bytes;
        bytes.reserve(length * 3);
        char16_t high = 0; // the first half of a pair, while its second is awaited
        if (state && state->remainingChars > 0) {
            high = char16_t(state->state_data[0]);
            state->remainingChars = 0;
        }
        for (int i = 0; i < length; ++i) {
            const char16_t unit = in[i].unicode();
            if (high && QChar::isLowSurrogate(unit)) {
                appendUtf8(QChar::surrogateToUcs4(high, unit), &bytes);
                high = 0;
                continue;
            }
            if (high)
                appendUtf8(high, &bytes);
            high = 0;
            if (QChar::isHighSurrogate(unit))
                high = unit;
            else if (isKeptByte(QChar(unit)))
                bytes.append(char(unit - kKeptByteBase));
            else
                appendUtf8(unit, &bytes);
        }
        if (high && state) {
            state->state_data[0] = high;
            state->remainingChars = 1;
        } else if (high) {
            appendUtf8(high, &bytes);
        }
        return bytes;
    }
};

} // namespace

void keepFileNameBytes()
{
    // Qt owns the codecs that are made, and keeps them to its end.
    QTextCodec::setCodecForLocale(new ByteKeepingUtf8);
}
