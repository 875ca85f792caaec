#pragma once

#include <QString>
#include <QStringView>
#include <memory>

// The one owner of an expat parser. It reads a whole document in one call and tells its
// Events what it reads, in document order. Names, values and text reach the Events as expat
// gives them: UTF-8, with every entity reference expanded and every line end made a line feed.
// Expat reads no external entity, no external subset and no parameter entity: it passes over
// the declarations that these hold, as XML allows.
class ExpatParser
{
public:
    class Events
    {
    public:
        virtual ~Events() = default;
        // attributes: name and value, in turn, ending in a null; the first `given` entries
        // those given in the tag, then those that an attribute list declares a default for.
        virtual void startElement(const char *name, const char **attributes, int given) = 0;
        virtual void endElement() = 0;
        virtual void characters(const char *text, int n) = 0;
        virtual void endDoctype() = 0;
        // value is null, and n 0, for an external entity, which systemId names.
        virtual void entityDeclared(const char *name, bool parameter, const char *value, int n,
                                    const char *systemId) = 0;
        // A document that does not say it is standalone refers to declarations outside
        // itself (a parameter entity or an external subset), which expat does not read.
        virtual void notStandalone() = 0;
        // A reference to an external entity, which the parse refuses: the Events say why.
        virtual void externalEntity(const char *systemId) = 0;
        virtual void skippedEntity(const char *name) = 0;
        // An attribute of an element type is declared in an attribute list.
        virtual void attributeDeclared() = 0;
    };

    // Why a parse failed.
    enum class Failure
    {
        None,
        TextAfterElement,
        DuplicateAttribute,
        Other, // error() tells, unless the Events stopped the parse, and know why
    };

    explicit ExpatParser(Events &events);
    ~ExpatParser();
    ExpatParser(const ExpatParser &) = delete;
    ExpatParser &operator=(const ExpatParser &) = delete;

    // Reads text, the whole document, at once. The text is handed to expat as UTF-16, so
    // that an XML declaration's encoding is not applied to it again. What an event throws is
    // thrown from here.
    bool parse(QStringView text);
    // From within an event: the parse ends here and fails.
    void stop();

    // Where the current event is, or the failure: the line and the column from 1, and the
    // offset in the text.
    qint64 line() const;
    qint64 column() const;
    qsizetype offset() const;

    Failure failure() const { return failure_; }
    // Expat's words for the failure.
    QString error() const;

    struct Parser; // expat's parser, and what its handlers need

private:
    std::unique_ptr<Parser> p_;
    Failure failure_ = Failure::None;
};
