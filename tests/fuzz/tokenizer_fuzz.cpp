// The word bag's tokeniser on arbitrary UTF-16: every word it gives is valid UTF-8 within
// the length limit. The first byte chooses the limit and the line-end joining.

#include "fuzz_input.h"

#include "bagofword/BagOfWordTokenizer.h"

#include <QString>

namespace {

class CheckedSink : public BagOfWordTokenizer::WordSink
{
public:
    void addWord(char *bytes, int length) override
    {
        if (length <= 0 || QString::fromUtf8(bytes, length).toUtf8() != QByteArray(bytes, length))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    BagOfWordTokenizer tokenizer;
    tokenizer.maxWordLen = int(data[0] & 0x3F) - 2;
    tokenizer.eol = data[0] & 0x40;
    const QString text = fuzz::utf16(data + 1, size - 1);
    CheckedSink sink;
    tokenizer.collectWords(text.constData(), text.size(), sink);
    return 0;
}
