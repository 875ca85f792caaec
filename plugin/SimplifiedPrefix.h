#pragma once

#include <QString>
#include <QStringView>

// The first `cut` units of a text's simplified form (white space trimmed at both ends, every
// inner run of it one blank), built from the text's parts in order, so that a caller can stop
// reading a long text as soon as the prefix is full.
class SimplifiedPrefix
{
public:
    explicit SimplifiedPrefix(int cut);

    // Takes the next part of the text; what follows a full prefix is ignored.
    void add(QStringView part);
    bool full() const { return text_.size() >= cut_; }
    const QString &text() const { return text_; }

private:
    int cut_;
    QString text_;
    bool blankPending_ = false;
};
