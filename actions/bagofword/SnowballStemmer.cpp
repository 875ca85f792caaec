/*
 * Puts an owning object around the C handle of libstemmer: create() lower-cases the name and wraps
 * a handle only when the library returned one, so stem() and the destructor can count on its being
 * non-null.
 */
#include "SnowballStemmer.h"

#include <libstemmer.h>

std::unique_ptr<SnowballStemmer> SnowballStemmer::create(const QString &name)
{
    sb_stemmer *stemmer = sb_stemmer_new(name.toLatin1().toLower().constData(), "UTF_8");
    if (!stemmer)
        return nullptr;
    return std::unique_ptr<SnowballStemmer>(new SnowballStemmer(stemmer));
}

const char **SnowballStemmer::algorithmList()
{
    return sb_stemmer_list();
}

SnowballStemmer::~SnowballStemmer()
{
    sb_stemmer_delete(stemmer);
}

const char *SnowballStemmer::stem(const char *bytes, int length)
{
    return reinterpret_cast<const char *>(
        sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(bytes), length));
}
