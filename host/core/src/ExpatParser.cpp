/*
 * Feeds a whole document to expat in one XML_Parse call and turns expat's C callbacks into calls
 * on the Events. The handlers reach the Parser record through expat's user data and go through
 * deliver, which holds back what an event throws until XML_Parse has returned and parse can throw
 * it again. Position and error text are read from expat's own state, so they describe the current
 * event or, after a failed parse, the failure. An object serves for one document, as its parser is
 * never reset.
 */
#include "ExpatParser.h"

#include "pelquora/XMLNode.h"

#include <QSysInfo>
#include <climits>
#include <exception>
#include <new>
#include <utility>

// The library is built with its document type support, which these declarations need.
#define XML_DTD
#include <expat.h>

struct ExpatParser::Parser
{
    Parser(XML_Parser p, Events &e) : parser(p), events(e) {}
    ~Parser() { XML_ParserFree(parser); }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    XML_Parser parser;
    Events &events;
    std::exception_ptr thrown; // by an event, and thrown again once expat has returned
};

namespace {

// Calls the event. No exception may pass through expat's frames: what the event throws (memory
// running out) stops the parse, and parse throws it again.
template <typename Call> void deliver(void *data, Call call)
{
    auto &p = *static_cast<ExpatParser::Parser *>(data);
    try {
        call(p.events);
    } catch (...) {
        // Only the first exception is kept: expat may still make a few calls after XML_StopParser,
        // and one of these could throw as well.
        if (!p.thrown)
            p.thrown = std::current_exception();
        // XML_FALSE makes the stop final rather than a pause to resume from, so XML_Parse returns
        // an error.
        XML_StopParser(p.parser, XML_FALSE);
    }
}

void XMLCALL onStartElement(void *data, const XML_Char *name, const XML_Char **attributes)
{
    // Expat counts names and values separately: a tag that gives two attributes yields 4, and
    // defaulted ones start at index 4.
    const int given =
        XML_GetSpecifiedAttributeCount(static_cast<ExpatParser::Parser *>(data)->parser);
    deliver(data, [&](ExpatParser::Events &e) { e.startElement(name, attributes, given); });
}

void XMLCALL onEndElement(void *data, const XML_Char *)
{
    deliver(data, [&](ExpatParser::Events &e) { e.endElement(); });
}

void XMLCALL onCharacters(void *data, const XML_Char *text, int n)
{
    // The text does not end in a null, and one run of text may arrive in several calls.
    deliver(data, [&](ExpatParser::Events &e) { e.characters(text, n); });
}

void XMLCALL onEndDoctype(void *data)
{
    deliver(data, [&](ExpatParser::Events &e) { e.endDoctype(); });
}

void XMLCALL onEntityDeclared(void *data, const XML_Char *name, int parameter,
                              const XML_Char *value, int n, const XML_Char *,
                              const XML_Char *systemId, const XML_Char *, const XML_Char *)
{
    deliver(data, [&](ExpatParser::Events &e) {
        e.entityDeclared(name, parameter != 0, value, value ? n : 0, systemId);
    });
}

int XMLCALL onNotStandalone(void *data)
{
    deliver(data, [&](ExpatParser::Events &e) { e.notStandalone(); });
    // Zero here would fail the parse as not standalone; reading goes on unless the event itself
    // stopped it.
    return XML_STATUS_OK;
}

int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char *, const XML_Char *,
                             const XML_Char *systemId, const XML_Char *)
{
    // Expat hands this handler the parser, not the user data, so the record is fetched from it.
    deliver(XML_GetUserData(parser), [&](ExpatParser::Events &e) { e.externalEntity(systemId); });
    // The error status ends the parse at the reference, and parse then reports Failure::Other.
    return XML_STATUS_ERROR;
}

void XMLCALL onSkippedEntity(void *data, const XML_Char *name, int)
{
    deliver(data, [&](ExpatParser::Events &e) { e.skippedEntity(name); });
}

void XMLCALL onAttributeDeclared(void *data, const XML_Char *, const XML_Char *, const XML_Char *,
                                 const XML_Char *, int)
{
    deliver(data, [&](ExpatParser::Events &e) { e.attributeDeclared(); });
}

} // namespace

ExpatParser::ExpatParser(Events &events)
{
    // The text's own byte order, which overrides what a declaration says.
    const char *encoding = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    XML_Parser parser = XML_ParserCreate(encoding);
    if (!parser)
        throw std::bad_alloc();
    p_ = std::make_unique<Parser>(parser, events);
    // The handlers keep this address, so the record lives on the heap behind p_ and does not move.
    XML_SetUserData(parser, p_.get());
    XML_SetElementHandler(parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetEndDoctypeDeclHandler(parser, onEndDoctype);
    XML_SetEntityDeclHandler(parser, onEntityDeclared);
    XML_SetNotStandaloneHandler(parser, onNotStandalone);
    XML_SetExternalEntityRefHandler(parser, onExternalEntity);
    XML_SetSkippedEntityHandler(parser, onSkippedEntity);
    XML_SetAttlistDeclHandler(parser, onAttributeDeclared);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The Events bound what entities add before any of them is expanded; the library's own
    // bound, which differs between its releases, is set beyond that.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(
        parser, 16 * (unsigned long long)XMLNode::maxExpandedLength);
}

// Defined here because unique_ptr needs the whole of Parser to delete it.
ExpatParser::~ExpatParser() = default;

bool ExpatParser::parse(QStringView text)
{
    // Expat takes the byte count as an int, at two bytes a unit. Expat is not called at all here,
    // so its error code stays XML_ERROR_NONE, by which error() knows this case.
    if (text.size() > INT_MAX / 2) {
        failure_ = Failure::Other;
        return false;
    }
    const auto bytes = reinterpret_cast<const char *>(text.utf16());
    // XML_TRUE says that no more text follows, so an unfinished document is an error.
    const XML_Status status = XML_Parse(p_->parser, bytes, int(text.size() * 2), XML_TRUE);
    // Looked at before the status, since a parse stopped by an exception also returns an error.
    if (p_->thrown)
        std::rethrow_exception(p_->thrown);
    if (status == XML_STATUS_OK)
        return true;
    switch (XML_GetErrorCode(p_->parser)) {
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        failure_ = Failure::TextAfterElement;
        break;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        failure_ = Failure::DuplicateAttribute;
        break;
    default:
        failure_ = Failure::Other;
        break;
    }
    return false;
}

void ExpatParser::stop()
{
    XML_StopParser(p_->parser, XML_FALSE);
}

qint64 ExpatParser::line() const
{
    return qint64(XML_GetCurrentLineNumber(p_->parser));
}

qint64 ExpatParser::column() const
{
    // Expat counts lines from 1 but columns from 0.
    return qint64(XML_GetCurrentColumnNumber(p_->parser)) + 1;
}

qsizetype ExpatParser::offset() const
{
    // Expat counts bytes of UTF-16: byte 10 is offset 5.
    return qsizetype(XML_GetCurrentByteIndex(p_->parser) / 2);
}

QString ExpatParser::error() const
{
    if (failure_ == Failure::Other && XML_GetErrorCode(p_->parser) == XML_ERROR_NONE)
        return QStringLiteral("the document is longer than %1 characters").arg(INT_MAX / 2);
    return QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p_->parser)));
}
