/*
 * Makes a text table of scalable size from the installed fortune files. The constructor reads them
 * once and sets the row and word counts by scale; row() then works from the index alone, so rows
 * can be asked for in any order and come out the same each time.
 */
#include "bagofword_corpus.h"

#include <QDir>
#include <QFile>

namespace {

const char fortuneFolder[] = "/usr/share/games/fortunes";
constexpr int rowsPerScale = 250000;
constexpr int inventedWordsPerScale = 170000;

QStringList readFortunes()
{
    QStringList fortunes;
    const QDir folder(QString::fromLatin1(fortuneFolder));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        if (name.contains(QLatin1Char('.')))
            continue; // the index files beside each collection
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // A closing separator leaves an empty piece; two at the end share a newline and leave a
        // lone "%".
        for (const QString &fortune : text.split(QStringLiteral("\n%\n"))) {
            const QString trimmed = fortune.trimmed();
            if (!trimmed.isEmpty() && trimmed != QLatin1String("%"))
                fortunes.append(trimmed);
        }
    }
    return fortunes;
}

} // namespace

BagOfWordCorpus::BagOfWordCorpus(int scale)
    : fortunes(readFortunes()), rows(rowsPerScale * scale),
      inventedWords(inventedWordsPerScale * scale)
{
}

// Three to five syllables from the number's digits in base 16: distinct words that the English
// stemmer leaves distinct.
QString BagOfWordCorpus::inventedWord(int i) const
{
    static const char *const syllables[] = {"ka", "zu", "mo", "ri", "ta", "vo", "ni", "pu",
                                            "lo", "ge", "bu", "so", "di", "fa", "xo", "wi"};
    QString word = QStringLiteral("q");
    // Lowest digit first: 20 gives 4, then 1, so "qtazux". At scale 1, row 170000 starts over with
    // "qkax".
    int n = i % inventedWords;
    do {
        word += QLatin1String(syllables[n % 16]);
        n /= 16;
    } while (n > 0);
    return word + QLatin1String("x");
}

// Needs at least one fortune, or the modulo divides by zero; rowCount() is no guide, so test
// isEmpty() first.
QString BagOfWordCorpus::row(int i) const
{
    return fortunes[i % fortunes.size()] + QLatin1Char(' ') + inventedWord(i);
}

qint64 BagOfWordCorpus::textBytes() const
{
    qint64 bytes = 0;
    for (int i = 0; i < rows; ++i)
        bytes += row(i).toUtf8().size();
    return bytes;
}
