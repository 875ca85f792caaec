#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

// What a document's internal entities will add to it once expanded, known as each entity is
// declared, so that a document whose entities would expand too far, or nest too deep, is
// refused before any of its references is expanded.
//
// Each reference counts as one character more than its entity's replacement text, and each
// reference that the replacement holds counts again on every use, as an expansion reads it
// again. Which references the document holds is found in its text once, at the first
// declaration: every "&name;" of a name that follows a "<!ENTITY" counts, in content, values,
// defaults and entities' values alike, and in comments too, so that the count may be higher
// than the references, never lower. The references of a replacement text count as well.
class EntityBudget
{
public:
    // Entities may add as many characters as a document can hold with them expanded, less
    // the text's own.
    explicit EntityBudget(QStringView text);

    // The internal general entity is declared (the first declaration of a name holds); false,
    // with the reason, when the entities declared so far expand beyond the bound or nest
    // deeper than XMLNode::maxDepth where the document uses them.
    bool declare(const QString &name, QStringView replacement, QString *why);
    // The external entity is declared; it is never expanded.
    void declareExternal(const QString &name);

    // Where the first reference to an entity that is not declared stands, in the text or in a
    // replacement text (0 then), with its name; -1 when there is none. Expat passes over such
    // a reference where the document has declarations that it does not read.
    qsizetype firstUndeclaredReference(QString *name) const;

    // Where in the text the first reference stands that takes the expansion past the bound,
    // or that nests too deep, after declare has refused; -1 when that is not in the text.
    qsizetype placeOfRefusal() const;

private:
    struct Entity
    {
        QString name;
        bool declared = false;
        bool resolved = false;    // declared, and so is every entity it refers to
        qint64 length = 0;        // of the replacement text
        std::vector<int> refs;    // each reference that the replacement holds
        int unresolved = 0;       // distinct entities referred to, not yet resolved
        std::vector<int> waiting; // entities that refer to this one, not yet resolved
        qint64 uses = 0;          // references counted
        qint64 cost = 0;          // of one use, when resolved
        int depth = 0;            // entities in the deepest expansion, when resolved
    };

    int entity(const QString &name);
    void countReferencesInText();
    bool use(int i, qint64 times, QString *why);
    bool resolve(int first, QString *why);
    bool tooDeep(const Entity &e) const;

    QStringView text_;
    qint64 budget_;
    qint64 spent_ = 0;
    bool counted_ = false;
    QHash<QString, int> index_;
    std::vector<Entity> entities_;
};
