#pragma once

#include "XMLNode.h"

#include <QtPlugin>

class ActionItem;
class QScriptEngine;

// What the host asks of a plug-in library.
class PelquoraPluginInterface
{
public:
    virtual ~PelquoraPluginInterface() = default;
    // A new prototype action, owned by the caller; null for an unknown index.
    virtual ActionItem *createAction(int index, unsigned int flags) = 0;
    virtual void registerScriptFunctions(QScriptEngine *engine, unsigned int flags) = 0;
    virtual double getInterfaceVersion() = 0;
    virtual int reservedQuery4() = 0;
    virtual int reservedQuery5() = 0;
    virtual int readXMLNode(XMLNode node) = 0;
};

#define PelquoraPluginInterface_iid "PelquoraPluginInterface/1.0"
Q_DECLARE_INTERFACE(PelquoraPluginInterface, PelquoraPluginInterface_iid)
