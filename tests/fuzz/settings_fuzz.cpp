// The settings XML: any text is parsed, and the element of every action built from the
// result is saved; the saved element, read back, saves the same again.

#include "fuzz_input.h"

#include "bagofword/ActionBagOfWord.h"
#include "correctspelling/ActionCorrectSpelling.h"
#include "detectlang/ActionDetectLang.h"
#include "phonetic/ActionPhoneticEncoding.h"
#include "transliterate/ActionUnidecode.h"

#include <pelquora/XMLNode.h>
#include <pelquora/XmlOutStream.h>

#include <memory>

namespace {

template <class Action> QString saved(const XMLNode &node)
{
    Action action(node, nullptr);
    XmlOutStream out;
    action.saveXML(out, QString::fromLatin1(action.getTypeName()));
    return out.toQString();
}

template <class Action> void roundTrip(const XMLNode &node)
{
    const QString first = saved<Action>(node);
    QString error;
    const XMLNode again = XMLNode::parseString(first, &error);
    if (!error.isEmpty() || saved<Action>(again) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz::quietLog();
    QString error;
    const XMLNode node = XMLNode::parseString(
        QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), &error);
    if (node.isEmpty())
        return 0;
    roundTrip<ActionBagOfWord>(node);
    roundTrip<ActionCorrectSpelling>(node);
    roundTrip<ActionDetectLang>(node);
    roundTrip<ActionPhoneticEncoding>(node);
    roundTrip<ActionUnidecode>(node);
    return 0;
}
