/*
 * Works out what a document's entities would expand to, and how deep they nest, from their
 * declarations and without expanding them. The first declare counts the references in the whole
 * text; each declaration then links an entity to those it refers to, and its cost is settled once
 * all of those are known. Uses seen before that are kept and charged at that moment, later ones at
 * once. After a refusal, placeOfRefusal walks the text again to find where the bound is passed.
 */
#include "EntityBudget.h"

#include "pelquora/XMLNode.h"

#include <QSet>
#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Where a name, as far as a reference or a declaration goes, ends.
bool endsName(QChar c)
{
    return isBlank(c) || QStringView(u";&<>'\"%=[]").contains(c);
}

bool isPredefined(QStringView name)
{
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

// Calls found(name, at) for each "&name;" in text, at the '&', passing over character
// references.
template <typename Found> void forEachReference(QStringView text, Found found)
{
    for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0;
         at = text.indexOf(QLatin1Char('&'), at + 1)) {
        qsizetype end = at + 1;
        while (end < text.size() && !endsName(text[end]))
            ++end;
        // A name that is empty or not closed by a semicolon is no reference. The search resumes
        // just after the '&', so "&a&b;" still yields b.
        if (end > at + 1 && end < text.size() && text[end] == QLatin1Char(';'))
            found(text.mid(at + 1, end - at - 1), at);
    }
}

// The names that follow "<!ENTITY" in text, but for parameter entities': the general entities
// that the document may declare, and some more.
QSet<QString> namesDeclaredIn(QStringView text)
{
    QSet<QString> names;
    const QLatin1String declaration("<!ENTITY");
    for (qsizetype at = text.indexOf(declaration); at >= 0;
         at = text.indexOf(declaration, at + 1)) {
        qsizetype from = at + declaration.size();
        while (from < text.size() && isBlank(text[from]))
            ++from;
        qsizetype end = from;
        while (end < text.size() && !endsName(text[end]))
            ++end;
        // For a parameter entity the next character is '%', which ends a name at once, so end
        // equals from and nothing is added.
        if (end > from)
            names.insert(text.mid(from, end - from).toString());
    }
    return names;
}

// a + b, or past the bound when that is more than it.
qint64 boundedSum(qint64 a, qint64 b, qint64 bound)
{
    // The comparison comes before the addition, and a sum past the bound stays at bound + 1, so
    // costs that double with each level cannot overflow.
    return a > bound - b ? bound + 1 : a + b;
}

} // namespace

// The text's own length is taken off the allowance first: a text of 4 MiB characters leaves 60 MiB
// for expansion. The view does not own the text, which must outlive this object.
EntityBudget::EntityBudget(QStringView text)
    : text_(text), budget_(std::max<qint64>(0, XMLNode::maxExpandedLength - text.size()))
{
}

int EntityBudget::entity(const QString &name)
{
    const auto found = index_.constFind(name);
    if (found != index_.constEnd())
        return *found;
    entities_.emplace_back();
    entities_.back().name = name;
    index_.insert(name, int(entities_.size() - 1));
    return int(entities_.size() - 1);
}

// Runs once, at the first declaration, so an entity declared later already has its uses in the
// text counted. Names that no declaration mentions get no entry.
void EntityBudget::countReferencesInText()
{
    counted_ = true;
    const QSet<QString> names = namesDeclaredIn(text_);
    forEachReference(text_, [&](QStringView name, qsizetype) {
        const QString key = name.toString();
        if (names.contains(key) && !isPredefined(name))
            ++entities_[entity(key)].uses;
    });
}

bool EntityBudget::tooDeep(const Entity &e) const
{
    return e.depth > XMLNode::maxDepth;
}

// Counts more uses of the entity, and what they cost once it is resolved.
bool EntityBudget::use(int i, qint64 times, QString *why)
{
    Entity &e = entities_[i];
    e.uses += times;
    // An unresolved entity has no cost yet, so its uses only add up until resolve charges them. An
    // entity that is never used is not refused, however deep it nests.
    if (!e.resolved || times == 0)
        return true;
    if (tooDeep(e)) {
        *why = QStringLiteral("the entities nest deeper than %1").arg(XMLNode::maxDepth);
        return false;
    }
    // Dividing the remaining budget avoids a product that could overflow. The cost is at least 1,
    // so the divisor is never zero, and a cost capped at budget_ + 1 fails for a single use.
    if (times <= (budget_ - spent_) / e.cost) {
        spent_ += times * e.cost;
        return true;
    }
    *why = QStringLiteral("the entities expand to more than %1 MiB, which a settings file "
                          "cannot hold")
               .arg(XMLNode::maxExpandedLength >> 20);
    return false;
}

bool EntityBudget::declare(const QString &name, QStringView replacement, QString *why)
{
    if (!counted_)
        countReferencesInText();
    const int i = entity(name);
    // The first declaration of a name is the binding one in XML, so a repeated one changes
    // nothing.
    if (entities_[i].declared)
        return true;
    entities_[i].declared = true;
    entities_[i].length = replacement.size();
    QSet<int> distinct;
    bool ok = true;
    forEachReference(replacement, [&](QStringView ref, qsizetype) {
        if (isPredefined(ref) || !ok)
            return;
        const int r = entity(ref.toString());
        entities_[i].refs.push_back(r);
        ok = use(r, 1, why);
        // A repeated reference adds its cost each time but is waited for once. An entity that
        // leads back to itself keeps waiting, so it is never resolved or charged.
        if (!entities_[r].resolved && !distinct.contains(r)) {
            distinct.insert(r);
            ++entities_[i].unresolved;
            entities_[r].waiting.push_back(i);
        }
    });
    if (!ok)
        return false;
    return entities_[i].unresolved > 0 || resolve(i, why);
}

// Resolves the entity, and those that wait for it in turn.
bool EntityBudget::resolve(int first, QString *why)
{
    // A list of ready entities takes the place of recursion, so a long chain of declarations does
    // not use up the call stack.
    std::vector<int> ready(1, first);
    while (!ready.empty()) {
        const int i = ready.back();
        ready.pop_back();
        Entity &e = entities_[i];
        // The length still includes the references themselves. With a = "xx", the cost of a is 1 +
        // 2 = 3; b = "&a;&a;" then costs 1 + 6 + 3 + 3 = 13 and has depth 2.
        e.cost = boundedSum(1, e.length, budget_);
        e.depth = 1;
        for (int r : e.refs) {
            e.cost = boundedSum(e.cost, entities_[r].cost, budget_);
            e.depth = std::max(e.depth, entities_[r].depth + 1);
        }
        e.resolved = true;
        const qint64 uses = e.uses;
        // use() adds the count back, so without this reset the earlier uses would be counted
        // twice.
        e.uses = 0;
        if (!use(i, uses, why))
            return false;
        for (int w : entities_[i].waiting) {
            if (--entities_[w].unresolved == 0)
                ready.push_back(w);
        }
    }
    return true;
}

// Sums the costs in document order and gives the position of the first reference that nests too
// deep or takes the sum past the budget, or -1 when none does.
qsizetype EntityBudget::placeOfRefusal() const
{
    qint64 spent = 0;
    qsizetype place = -1;
    forEachReference(text_, [&](QStringView name, qsizetype at) {
        const auto found = index_.constFind(name.toString());
        if (place >= 0 || found == index_.constEnd() || !entities_[*found].resolved)
            return;
        const Entity &e = entities_[*found];
        spent = boundedSum(spent, e.cost, budget_);
        if (tooDeep(e) || spent > budget_)
            place = at;
    });
    return place;
}

// The entity counts as declared but is never resolved, so it has no cost, and entities that refer
// to it stay unresolved too.
void EntityBudget::declareExternal(const QString &name)
{
    entities_[entity(name)].declared = true;
}

// Gives -1, and leaves name untouched, when every reference is declared. The text is searched
// first, then the replacement texts.
qsizetype EntityBudget::firstUndeclaredReference(QString *name) const
{
    qsizetype place = -1;
    forEachReference(text_, [&](QStringView ref, qsizetype at) {
        const auto found = index_.constFind(ref.toString());
        if (place < 0 && !isPredefined(ref) &&
            (found == index_.constEnd() || !entities_[*found].declared)) {
            place = at;
            *name = ref.toString();
        }
    });
    if (place >= 0)
        return place;
    for (const Entity &e : entities_) {
        for (int r : e.refs) {
            if (!entities_[r].declared) {
                *name = entities_[r].name;
                // A reference found only in a replacement text has no recorded position, so the
                // start of the document stands for it.
                return 0;
            }
        }
    }
    return -1;
}
