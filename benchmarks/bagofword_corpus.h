#pragma once

#include <QString>
#include <QStringList>

// English rows for the word bag's benchmarks: the system's fortune cookies, one a row, over and
// over, each row followed by an invented word so that the vocabulary grows with the table.
// Rows are made on demand, so the table itself is never held in memory.
class BagOfWordCorpus
{
public:
    // scale 1: about 250,000 rows, 40 MB of text and 200,000 distinct words.
    explicit BagOfWordCorpus(int scale = 1);

    bool isEmpty() const { return fortunes.isEmpty(); }
    int rowCount() const { return rows; }
    QString row(int i) const;
    qint64 textBytes() const;

private:
    QString inventedWord(int i) const;

    QStringList fortunes;
    int rows;
    int inventedWords;
};
