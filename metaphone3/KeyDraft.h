#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// One key while the encoder builds it. Letters are written in place into storage that is kept
// from one word to the next, so that once it has grown, building a key allocates nothing.
class KeyDraft
{
public:
    // Empties the key and makes room for at least `expected` letters.
    void clear(int expected)
    {
        count = 0;
        if (int(units.size()) < expected)
            units.resize(std::size_t(expected));
    }
    int size() const { return count; }
    bool endsWithA() const { return count > 0 && units[std::size_t(count - 1)] == u'A'; }

    // Appends an upper-case ASCII fragment. A fragment that is exactly "A" is not appended when
    // the key already ends in 'A'.
    void append(const char *fragment)
    {
        if (fragment[0] == 'A' && fragment[1] == '\0' && endsWithA())
            return;
        for (const char *letter = fragment; *letter != '\0'; ++letter) {
            if (count == int(units.size()))
                units.resize(units.size() * 2 + 8);
            units[std::size_t(count++)] = char16_t(*letter);
        }
    }

    // The first `n` letters (at most all) are the same in both keys, and both have that length.
    bool samePrefix(const KeyDraft &other, int n) const
    {
        const int a = std::min(count, n);
        const int b = std::min(other.count, n);
        return a == b && std::equal(units.begin(), units.begin() + a, other.units.begin());
    }

    // Writes at most the first `maxLength` letters into `key`.
    void copyTo(QString &key, int maxLength) const
    {
        const int n = std::min(count, maxLength);
        key.resize(n);
        std::copy(units.begin(), units.begin() + n, reinterpret_cast<char16_t *>(key.data()));
    }

private:
    std::vector<char16_t> units;
    int count = 0;
};
