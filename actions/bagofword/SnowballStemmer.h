#pragma once

#include <QString>

#include <memory>

struct sb_stemmer;

// One Snowball stemmer for UTF-8 text, owned. This is the only place that calls the stemming
// library. Names are upper case in this system ("ENGLISH"); the library's own are lower case.
class SnowballStemmer
{
public:
    // The stemmer of the algorithm called name (any case), or null when the library has none.
    static std::unique_ptr<SnowballStemmer> create(const QString &name);
    // The library's algorithm names: a null-terminated array of lower-case names that the
    // library owns; callers neither change nor free it.
    static const char **algorithmList();

    ~SnowballStemmer();
    SnowballStemmer(const SnowballStemmer &) = delete;
    SnowballStemmer &operator=(const SnowballStemmer &) = delete;

    // The NUL-terminated stem of bytes[0, length), valid until the next call or destruction;
    // null when the library runs out of memory.
    const char *stem(const char *bytes, int length);

private:
    explicit SnowballStemmer(sb_stemmer *stemmer) : stemmer(stemmer) {}
    sb_stemmer *stemmer;
};
