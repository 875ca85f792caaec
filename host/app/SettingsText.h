#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QTextCodec;

// The text of a settings file, and the encoding that it is read and saved in.
struct SettingsText
{
    QString text;                      // without the byte-order mark
    const QTextCodec *codec = nullptr; // the encoding of the text
    int mark = 0;                      // the bytes of the byte-order mark
};

// Reads a settings file's bytes in the encoding that its XML declaration names, or that its
// byte-order mark gives (UTF-8, or UTF-16 or UTF-32 in either byte order), and as UTF-8 when
// neither says. The bytes must be what the encoding writes for their text: a byte that is not
// valid in it, a sequence cut short or a lone surrogate fails with its line and column. False,
// with a message that names the source, also when the declared encoding is not known, disagrees
// with the mark, or is not the one that the declaration itself is written in; when the bytes
// look like UTF-16 or UTF-32 without a mark; and when a second mark follows the first.
bool decodeSettings(const QByteArray &bytes, const QString &source, SettingsText *settings,
                    QString *error);

// The text in the encoding, without a byte-order mark; false, with the first character that the
// encoding cannot hold in *unwritable, when there is one.
bool encodeSettings(const QTextCodec &codec, const QString &text, QByteArray *bytes,
                    QString *unwritable = nullptr);

// What stands within an element that its reader passes over.
struct PassedOver
{
    int comments = 0;
    int instructions = 0; // processing instructions
};

// The encoding whose byte-order mark the bytes begin with ("UTF-8", "UTF-16LE", "UTF-32BE"...),
// and in *size the bytes of the mark; empty, and 0, when they begin with none.
QString byteOrderMark(const QByteArray &bytes, int *size = nullptr);

// The encoding that bytes without a byte-order mark look to be in when they begin with a NUL
// byte or have one next to their first, which text in an ASCII-based encoding never has: in
// UTF-16 every other byte of ASCII text is NUL, in UTF-32 three of four; null otherwise.
const char *unmarkedWideEncoding(const QByteArray &bytes);

// Where the document element of a settings text lies: from the '<' of its start tag to past the
// '>' of its end tag, or of its empty-element tag; in time linear in the text's length. For a
// text that the XML reader has accepted: passed over are the declaration, comments, processing
// instructions and the document type before the element, and comments, CDATA sections,
// processing instructions and quoted values within it, but nothing more is checked. False when
// something else stands before the element, or the text ends before the element does. With
// `within`, the comments and instructions within the element are counted there.
bool findDocumentElement(QStringView text, int *begin, int *end, PassedOver *within = nullptr);
