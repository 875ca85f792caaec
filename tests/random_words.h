#pragma once

#include "correctspelling/ModalityGroup.h"
#include "one_edit.h"

#include <QVector>

#include <random>

// One typo of `name`: a capital letter inserted or substituted, a unit deleted, or two
// neighbours swapped, at a random place.
QString oneTypo(QString name, std::mt19937 &rng);

// Names that are mostly far apart, in clusters of ten: random words of 6 to 12 capital letters
// with counts from 200 to 50,000, each with nine typos of it with counts from 1 to 20, in a random
// order. `rows` / 10 words; the caller owns the groups.
QVector<ModalityGroup *> randomWordsTable(int rows, unsigned seed);
