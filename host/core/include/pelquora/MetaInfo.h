#pragma once

// A column's meta type: a type code and an integer. The codes the actions use:
// 'F' (an 8-byte double cell), 'K' (a 32-bit integer cell), 'U' (phonetic keys, text
// cells) and 48 (numbers held as text cells). Any other code, 0 included, is text.
struct MetaInfo
{
    enum Code : int
    {
        Text = 0,
        NumbersAsText = 48,
        Double = 'F',
        Key = 'K',
        Phonetic = 'U',
    };

    MetaInfo() = default;
    MetaInfo(int code, int value) : code(code), value(value) {}

    bool isNumeric() const { return code == Double || code == Key; }
    bool operator==(const MetaInfo &o) const { return code == o.code && value == o.value; }

    int code = Text;
    int value = -1;
};
