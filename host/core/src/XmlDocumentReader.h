#pragma once

#include "XMLNodeData.h"

#include <QStringView>
#include <memory>

// The document element of text, as XMLNode::parseString describes it; null, with the reason in
// *error when error is given, when text is no document that it reads.
std::shared_ptr<XMLNode::Data> readXmlDocument(QStringView text, QString *error);
