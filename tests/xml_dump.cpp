// Reads documents from standard input and writes, for each, what XMLNode::parseString reads:
// a line "OK " and the element tree in JSON, each element as [name, [[attribute, value]...],
// text, [children...]], or a line "ERR " and the reason. Each document comes as its length in
// bytes on a line, then its bytes, in UTF-8.

#include "XMLNodeData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextCodec>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

QJsonArray tree(const XMLNode &node)
{
    const XMLNode::Data *d = XMLNodeAccess::data(node);
    QJsonArray attributes, children;
    for (const auto &[name, value] : d->attributeList())
        attributes.append(QJsonArray{name, value});
    for (int i = 0; i < node.nChildNode(); ++i)
        children.append(tree(node.getChildNode(i)));
    return QJsonArray{node.name(), attributes, node.text(), children};
}

} // namespace

int main()
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string bytes(std::stoul(line), '\0');
        std::cin.read(bytes.data(), std::streamsize(bytes.size()));
        // A byte-order mark is a character of the document.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = utf8->toUnicode(bytes.data(), int(bytes.size()), &state);
        QString error;
        const XMLNode node = XMLNode::parseString(text, &error);
        const QByteArray out =
            node.isEmpty() ? "ERR " + error.toUtf8()
                           : "OK " + QJsonDocument(tree(node)).toJson(QJsonDocument::Compact);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
