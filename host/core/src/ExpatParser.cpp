#include "ExpatParser.h"

#include "pelquora/XMLNode.h"

#include <QSysInfo>
#include <climits>
#include <new>

// The library is built with its document type support, which these declarations need.
#define XML_DTD
#include <expat.h>

namespace {

ExpatParser::Events &events(void *data)
{
    return *static_cast<ExpatParser::Events *>(data);
}

void XMLCALL onStartElement(void *data, const XML_Char *name, const XML_Char **attributes)
{
    events(data).startElement(name, attributes);
}

void XMLCALL onEndElement(void *data, const XML_Char *)
{
    events(data).endElement();
}

void XMLCALL onCharacters(void *data, const XML_Char *text, int n)
{
    events(data).characters(text, n);
}

void XMLCALL onEndDoctype(void *data)
{
    events(data).endDoctype();
}

void XMLCALL onEntityDeclared(void *data, const XML_Char *name, int parameter,
                              const XML_Char *value, int n, const XML_Char *,
                              const XML_Char *systemId, const XML_Char *, const XML_Char *)
{
    events(data).entityDeclared(name, parameter != 0, value, value ? n : 0, systemId);
}

int XMLCALL onNotStandalone(void *data)
{
    return events(data).notStandalone() ? XML_STATUS_OK : XML_STATUS_ERROR;
}

int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char *, const XML_Char *,
                             const XML_Char *systemId, const XML_Char *)
{
    events(XML_GetUserData(parser)).externalEntity(systemId);
    return XML_STATUS_ERROR;
}

void XMLCALL onSkippedEntity(void *data, const XML_Char *name, int)
{
    events(data).skippedEntity(name);
}

} // namespace

struct ExpatParser::Parser
{
    explicit Parser(XML_Parser p) : parser(p) {}
    ~Parser() { XML_ParserFree(parser); }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;
    XML_Parser parser;
};

ExpatParser::ExpatParser(Events &events)
{
    // The text's own byte order, which overrides what a declaration says.
    const char *encoding = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    XML_Parser parser = XML_ParserCreate(encoding);
    if (!parser)
        throw std::bad_alloc();
    p_ = std::make_unique<Parser>(parser);
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetEndDoctypeDeclHandler(parser, onEndDoctype);
    XML_SetEntityDeclHandler(parser, onEntityDeclared);
    XML_SetNotStandaloneHandler(parser, onNotStandalone);
    XML_SetExternalEntityRefHandler(parser, onExternalEntity);
    XML_SetSkippedEntityHandler(parser, onSkippedEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The Events bound what entities add before any of them is expanded; the library's own
    // bound, which differs between its releases, is set beyond that.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(
        parser, 16 * (unsigned long long)XMLNode::maxExpandedLength);
}

ExpatParser::~ExpatParser() = default;

bool ExpatParser::parse(QStringView text)
{
    if (text.size() > INT_MAX / 2) {
        failure_ = Failure::Other;
        return false;
    }
    const auto bytes = reinterpret_cast<const char *>(text.utf16());
    if (XML_Parse(p_->parser, bytes, int(text.size() * 2), XML_TRUE) == XML_STATUS_OK)
        return true;
    switch (XML_GetErrorCode(p_->parser)) {
    case XML_ERROR_ABORTED:
    case XML_ERROR_NOT_STANDALONE:
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
        failure_ = Failure::Stopped;
        break;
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
    return qint64(XML_GetCurrentColumnNumber(p_->parser)) + 1;
}

qsizetype ExpatParser::offset() const
{
    return qsizetype(XML_GetCurrentByteIndex(p_->parser) / 2);
}

QString ExpatParser::error() const
{
    if (failure_ == Failure::Other && XML_GetErrorCode(p_->parser) == XML_ERROR_NONE)
        return QStringLiteral("the document is longer than %1 characters").arg(INT_MAX / 2);
    return QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p_->parser)));
}
