// QTI 2.1 (and 2.2): an <assessmentItem> file, or a content package, a zip whose
// imsmanifest.xml lists the items as resources of type imsqti_item_xmlv2p1, or lists a test
// (imsqti_test_xmlv2p1) whose <assessmentItemRef>s name them. An item that fits has one
// <choiceInteraction> (maxChoices 1: one answer to choose) with its <simpleChoice>s and a
// <correctResponse> in its <responseDeclaration>. The text around the interaction and its
// <prompt> make the question, MathML written out as text ("E = mc²"). Of the
// <modalFeedback>s, the explanation takes those the item's response processing shows for
// the correct response, and a choice those shown for it alone; where the processing cannot
// be followed, each feedback is named by the outcome that shows it. In a package, an item
// that cannot be read is refused, not the package.
#include "archive.h"
#include "readerkit.h"
#include "xmltree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace vextor {

namespace interchange {

namespace {

// Elements that show only under conditions, which a bank has no place for.
bool isConditional(const XmlNode &node)
{
    // markup and readItem return this from their callbacks, which is how these elements are left
    // out of the text.
    static const QStringList names{QStringLiteral("feedbackBlock"), QStringLiteral("feedbackInline"),
                                   QStringLiteral("rubricBlock"), QStringLiteral("templateBlock"),
                                   QStringLiteral("templateInline")};
    return names.contains(node.name);
}

void findInteractions(const XmlNode &node, QList<const XmlNode *> *interactions)
{
    // Any child whose name ends in "Interaction" is collected and not searched further, so an
    // element inside an interaction is never counted; other elements are searched at any depth.
    for (const XmlNode &child : node.children) {
        if (child.name.endsWith(QLatin1String("Interaction")))
            interactions->append(&child);
        else if (child.isElement())
            findInteractions(child, interactions);
    }
}

// The kind of question an interaction other than a choice makes, in words.
QString kindName(const QString &interaction)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("textEntryInteraction"), QStringLiteral("text-entry")},
        {QStringLiteral("extendedTextInteraction"), QStringLiteral("essay (extended text)")},
        {QStringLiteral("orderInteraction"), QStringLiteral("ordering")},
        {QStringLiteral("matchInteraction"), QStringLiteral("matching")},
        {QStringLiteral("associateInteraction"), QStringLiteral("association")},
        {QStringLiteral("gapMatchInteraction"), QStringLiteral("gap-match")},
        {QStringLiteral("inlineChoiceInteraction"), QStringLiteral("inline-choice (cloze)")},
        {QStringLiteral("hottextInteraction"), QStringLiteral("hot-text")},
        {QStringLiteral("hotspotInteraction"), QStringLiteral("hotspot")},
        {QStringLiteral("selectPointInteraction"), QStringLiteral("select-point")},
        {QStringLiteral("graphicOrderInteraction"), QStringLiteral("graphic ordering")},
        {QStringLiteral("graphicAssociateInteraction"), QStringLiteral("graphic association")},
        {QStringLiteral("graphicGapMatchInteraction"), QStringLiteral("graphic gap-match")},
        {QStringLiteral("positionObjectInteraction"), QStringLiteral("position-object")},
        {QStringLiteral("sliderInteraction"), QStringLiteral("slider")},
        {QStringLiteral("uploadInteraction"), QStringLiteral("file upload")},
        {QStringLiteral("drawingInteraction"), QStringLiteral("drawing")},
        {QStringLiteral("mediaInteraction"), QStringLiteral("media")},
        {QStringLiteral("endAttemptInteraction"), QStringLiteral("end-attempt")},
        {QStringLiteral("customInteraction"), QStringLiteral("custom")},
        {QStringLiteral("portableCustomInteraction"), QStringLiteral("portable custom")},
    };
    if (const auto it = names.constFind(interaction); it != names.constEnd())
        return *it;
    // One of another version: its name in words ("fooBarInteraction" is "foo bar").
    QString words;
    // The "Interaction" suffix is chopped, and each upper-case letter after the first character
    // starts a new lowercase word: "graphicFooInteraction" gives "graphic foo". A bare
    // "Interaction" leaves nothing and is returned as it is.
    for (const QChar c : interaction.chopped(int(qstrlen("Interaction")))) {
        if (c.isUpper() && !words.isEmpty())
            words += QLatin1Char(' ');
        words += c.toLower();
    }
    return words.isEmpty() ? interaction : words;
}

// MathML as a line of text: "E = mc²", "x₁ + x₂", "(a + b)/2", "√(x + 1)".
class MathText
{
public:
    // The result is trimmed, which removes the blank that a spaced operator leaves at the end, as
    // in "x +".
    static QString of(const XmlNode &math) { return row(math.children).trimmed(); }

private:
    static bool isOperatorWithBlanks(const QString &op)
    {
        static const QStringList spaced{
            QStringLiteral("="),      QStringLiteral("+"),      QStringLiteral("-"),      QStringLiteral("\u2212"),
            QStringLiteral("\u00b1"), QStringLiteral("\u00d7"), QStringLiteral("\u00f7"), QStringLiteral("\u22c5"),
            QStringLiteral("<"),      QStringLiteral(">"),      QStringLiteral("\u2264"), QStringLiteral("\u2265"),
            QStringLiteral("\u2260"), QStringLiteral("\u2248"), QStringLiteral("\u2261"), QStringLiteral("\u2192"),
            QStringLiteral("\u21d2"), QStringLiteral("\u21d4"), QStringLiteral("\u2208"), QStringLiteral("\u2209"),
            QStringLiteral("\u2227"), QStringLiteral("\u2228"), QStringLiteral("*"),      QStringLiteral("\u2243")};
        // Only these operators get a blank on each side; others, such as "/" or "!", are written
        // tight.
        return spaced.contains(op);
    }

    static QString row(const std::vector<XmlNode> &children)
    {
        QString result;
        bool first = true;
        // Builds a row left to right. Text between elements has its whitespace collapsed, and an
        // operator in the list gets blanks unless it leads the row, so "a", "+", "b" gives "a + b"
        // but "-", "1" gives "-1". Commas and semicolons get a blank after them only.
        for (const XmlNode &child : children) {
            if (!child.isElement()) {
                result += child.text.simplified();
                continue;
            }
            if (child.name == QLatin1String("mo")) {
                const QString op = child.allText().trimmed();
                if (isOperatorWithBlanks(op) && !first)
                    result += QLatin1Char(' ') + op + QLatin1Char(' ');
                else if (op == QLatin1String(",") || op == QLatin1String(";"))
                    result += op + QLatin1Char(' ');
                else
                    result += op;
            } else {
                result += node(child);
            }
            // Only elements end the leading position; text between them does not.
            first = false;
        }
        return result;
    }

    // `text` where it is one token, else in parentheses.
    static QString group(const QString &text)
    {
        // A token is made only of letters, digits and dots, so "2", "x1" and "3.5" stay bare while
        // "a + b" becomes "(a + b)". An empty text counts as a token, and a text already starting
        // with "(" and ending with ")" is left as it is.
        bool token = true;
        for (const QChar c : text)
            token = token && (c.isLetterOrNumber() || c == QLatin1Char('.'));
        return token || (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
                   ? text
                   : QLatin1Char('(') + text + QLatin1Char(')');
    }

    static QString script(const QString &text, QStringView from, QStringView to, QChar mark)
    {
        QString result;
        // The two tables are parallel: the character at index i in from becomes the one at index i
        // in to, so they must stay the same length. One character with no counterpart sends the
        // whole text to the fallback, so a superscript "x+1" gives "^(x+1)".
        for (const QChar c : text) {
            const qsizetype at = from.indexOf(c);
            if (at < 0)
                return mark + group(text);
            result += to.at(at);
        }
        return result;
    }

    static QString superscript(const QString &text)
    {
        return script(text, u"0123456789+-\u2212=()ni", u"\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079"
                                                        u"\u207a\u207b\u207b\u207c\u207d\u207e\u207f\u2071",
                      QLatin1Char('^'));
    }

    static QString subscript(const QString &text)
    {
        // The subscript table has no "i", so an <msub> of x and i comes out as "x_i".
        return script(text, u"0123456789+-\u2212=()aeoxhklmnpst",
                      u"\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088\u2089\u208a\u208b\u208b\u208c\u208d"
                      u"\u208e\u2090\u2091\u2092\u2093\u2095\u2096\u2097\u2098\u2099\u209a\u209b\u209c",
                      QLatin1Char('_'));
    }

    // The element's child elements' texts.
    static QStringList parts(const XmlNode &element)
    {
        // Text between child elements is dropped, so each entry is one argument of the parent, as
        // msup, mfrac and table rows need.
        QStringList result;
        for (const XmlNode &child : element.children) {
            if (child.isElement())
                result.append(node(child));
        }
        return result;
    }

    static QString node(const XmlNode &element)
    {
        const QString &name = element.name;
        // Identifiers, numbers and string literals are trimmed, while mtext keeps its own spaces
        // so that words in it stay apart.
        if (name == QLatin1String("mi") || name == QLatin1String("mn") || name == QLatin1String("ms"))
            return element.allText().trimmed();
        if (name == QLatin1String("mtext"))
            return element.allText();
        if (name == QLatin1String("mspace"))
            return QStringLiteral(" ");
        if (name == QLatin1String("mphantom") || name == QLatin1String("annotation")
            || name == QLatin1String("annotation-xml") || name == QLatin1String("none"))
            return QString();
        // Only the first child element of <semantics> is written; annotations after it are not.
        if (name == QLatin1String("semantics")) {
            for (const XmlNode &child : element.children) {
                if (child.isElement())
                    return node(child);
            }
            return QString();
        }
        // Each script and fraction form applies only with its exact number of arguments; with any
        // other count, the element falls through and is written as a row.
        const QStringList p = parts(element);
        if (name == QLatin1String("msup") && p.size() == 2)
            return p.at(0) + superscript(p.at(1));
        if (name == QLatin1String("msub") && p.size() == 2)
            return p.at(0) + subscript(p.at(1));
        if (name == QLatin1String("msubsup") && p.size() == 3)
            return p.at(0) + subscript(p.at(1)) + superscript(p.at(2));
        // Each side is grouped: a fraction of "a + b" over "2" gives "(a + b)/2".
        if (name == QLatin1String("mfrac") && p.size() == 2)
            return group(p.at(0)) + QLatin1Char('/') + group(p.at(1));
        // The radicand is all the children as one row, not a single argument.
        if (name == QLatin1String("msqrt"))
            return QStringLiteral("\u221a") + group(row(element.children));
        // The index comes first, as a superscript: an <mroot> of "x" and "3" gives "³√x".
        if (name == QLatin1String("mroot") && p.size() == 2)
            return superscript(p.at(1)) + QStringLiteral("\u221a") + group(p.at(0));
        if (name == QLatin1String("mfenced")) {
            // The gap before argument i uses separator i-1, and the last separator repeats once
            // they run out: separators ";," over a, b, c, d give "(a; b, c, d)". An empty
            // separators attribute leaves only a blank between arguments.
            const QString separators = element.attribute(u"separators", QStringLiteral(","));
            QString inner;
            for (int i = 0; i < p.size(); ++i) {
                if (i > 0)
                    inner += (separators.isEmpty() ? QString()
                                                   : QString(separators.at(qMin<qsizetype>(i - 1, separators.size() - 1))))
                             + QLatin1Char(' ');
                inner += p.at(i);
            }
            return element.attribute(u"open", QStringLiteral("(")) + inner + element.attribute(u"close", QStringLiteral(")"));
        }
        // A table is written row by row: a two-by-two table of a, b, c, d gives "[a, b; c, d]".
        if (name == QLatin1String("mtable")) {
            QStringList rows;
            for (const XmlNode &tableRow : element.children) {
                if (tableRow.isElement())
                    rows.append(parts(tableRow).join(QStringLiteral(", ")));
            }
            return QLatin1Char('[') + rows.join(QStringLiteral("; ")) + QLatin1Char(']');
        }
        if (name == QLatin1String("mtd"))
            return row(element.children);
        // Anything not named above, under- and over-scripts included, is written as a plain row of
        // its children.
        return row(element.children);  // mrow, mstyle, mpadded, menclose, mover, munder, ...
    }
};

// HTML within the item, without what shows only under conditions, MathML as text.
QString markup(const XmlNode &node)
{
    // The math text is escaped because the result is HTML, which callers pass on to convertText.
    return node.innerMarkup([](const XmlNode &element, QString *out) {
        if (element.name == QLatin1String("math")) {
            *out += MathText::of(element).toHtmlEscaped();
            return true;
        }
        return isConditional(element);
    });
}

// A value of QTI response processing: NULL, a boolean, a number, or identifiers and
// strings (one for a single value, several for a container).
struct Value
{
    // Texts is never empty: ofTexts turns an empty list into Null, so an empty container and NULL
    // are the same value.
    enum Kind { Null, Boolean, Number, Texts } kind = Null;
    bool boolean = false;
    double number = 0;
    QStringList texts;

    static Value ofBool(bool b) { return {Boolean, b, 0, {}}; }
    static Value ofNumber(double n) { return {Number, false, n, {}}; }
    static Value ofTexts(const QStringList &t) { return t.isEmpty() ? Value() : Value{Texts, false, 0, t}; }
    bool isNull() const { return kind == Null; }
};

// The outcomes an item's response processing sets for one response, followed as far as it
// uses the common rules (match, member, isNull, and, or, not, comparisons, sums,
// mapResponse, the match_correct and map_response templates). run() is false where it
// uses anything else: which feedback shows cannot be told then.
class ResponseRun
{
public:
    // Order matters here. Outcomes take their defaults, with numeric ones at 0 and others at NULL
    // when no default is given. Each response variable then starts as its correct response. Last,
    // the response under test is set to `given`, replacing its correct one. An outcome and a
    // response with the same identifier end up with the response's value.
    ResponseRun(const XmlNode &item, const QString &response, const QStringList &given) : m_item(item)
    {
        for (const XmlNode *declaration : item.elements(u"outcomeDeclaration")) {
            const QString type = declaration->attribute(u"baseType");
            const bool numeric = type == QLatin1String("float") || type == QLatin1String("integer");
            Value value = numeric ? Value::ofNumber(0) : Value();
            if (const XmlNode *defaults = declaration->child(u"defaultValue"))
                value = literal(*defaults, type);
            m_values.insert(declaration->attribute(u"identifier"), value);
        }
        for (const XmlNode *declaration : item.elements(u"responseDeclaration")) {
            const QString identifier = declaration->attribute(u"identifier");
            m_correct.insert(identifier, declaration->child(u"correctResponse")
                                             ? literal(*declaration->child(u"correctResponse"),
                                                       declaration->attribute(u"baseType"))
                                             : Value());
            m_values.insert(identifier, m_correct.value(identifier));
        }
        // An empty `given` makes the response NULL.
        m_values.insert(response, Value::ofTexts(given));
    }

    bool run()
    {
        // An item without response processing leaves every outcome at its default, and that still
        // counts as followed.
        const XmlNode *processing = m_item.child(u"responseProcessing");
        if (!processing)
            return true;
        const QString templateName = processing->attribute(u"template");
        if (!templateName.isEmpty()) {
            const QString response = QStringLiteral("RESPONSE");
            // Templates are recognised only by the end of their URI, and work on the fixed
            // identifiers RESPONSE and SCORE; any other template cannot be followed.
            if (templateName.endsWith(QLatin1String("/match_correct")))
                m_values.insert(QStringLiteral("SCORE"),
                                Value::ofNumber(same(m_values.value(response), m_correct.value(response)) ? 1 : 0));
            else if (templateName.endsWith(QLatin1String("/map_response")))
                m_values.insert(QStringLiteral("SCORE"), mapResponse(response));
            else
                return false;
            // m_ok turns false here only when map_response finds no <mapping>.
            return m_ok;
        }
        // Whether processing stopped at exitResponse does not matter here: only m_ok, which turns
        // false once anything unknown was met, says whether the outcomes were followed.
        statements(*processing);
        return m_ok;
    }

    // An undeclared identifier gives NULL; declares() tells that apart from a declared outcome
    // that is NULL.
    Value outcome(const QString &identifier) const { return m_values.value(identifier); }
    bool declares(const QString &identifier) const { return m_values.contains(identifier); }

private:
    // Numbers and booleans take the first <value> only, while other types keep every value as a
    // container. No <value> gives NULL, and a number text that does not parse gives 0.
    static Value literal(const XmlNode &holder, const QString &baseType)
    {
        QStringList texts;
        for (const XmlNode *value : holder.elements(u"value"))
            texts.append(value->allText().trimmed());
        if (texts.isEmpty())
            return {};
        if (baseType == QLatin1String("float") || baseType == QLatin1String("integer"))
            return Value::ofNumber(texts.first().toDouble());
        if (baseType == QLatin1String("boolean"))
            return Value::ofBool(texts.first() == QLatin1String("true"));
        return Value::ofTexts(texts);
    }

    static bool same(const Value &a, const Value &b)
    {
        // Values of different kinds never match, so the number 1 and the text "1" differ.
        // Containers match as sorted lists: order is ignored but repeats count, so {B, A} matches
        // {A, B} but not {A, A, B}.
        if (a.kind != b.kind)
            return false;
        if (a.kind == Value::Texts) {
            QStringList x = a.texts;
            QStringList y = b.texts;
            x.sort();
            y.sort();
            return x == y;
        }
        // Two NULLs match, and numbers compare exactly.
        return a.kind == Value::Null || (a.kind == Value::Number ? a.number == b.number : a.boolean == b.boolean);
    }

    Value mapResponse(const QString &identifier)
    {
        const XmlNode *mapping = nullptr;
        // With several declarations of the identifier, the last one decides, and if that one has
        // no <mapping> there is none.
        for (const XmlNode *declaration : m_item.elements(u"responseDeclaration")) {
            if (declaration->attribute(u"identifier") == identifier)
                mapping = declaration->child(u"mapping");
        }
        // Without a mapping, the rule cannot be followed.
        if (!mapping) {
            m_ok = false;
            return {};
        }
        const double fallback = mapping->attribute(u"defaultValue", QStringLiteral("0")).toDouble();
        double sum = 0;
        // Each distinct response counts once, and a later <mapEntry> with the same key overrides
        // an earlier one. With default 0, A mapped to 1, B mapped to -0.5 and lowerBound 0, the
        // response {B} sums to -0.5 and is raised to 0.
        for (const QString &given : QSet<QString>(m_values.value(identifier).texts.cbegin(),
                                                  m_values.value(identifier).texts.cend())) {
            double value = fallback;
            for (const XmlNode *entry : mapping->elements(u"mapEntry")) {
                if (entry->attribute(u"mapKey") == given)
                    value = entry->attribute(u"mappedValue").toDouble();
            }
            sum += value;
        }
        // A bound applies only when its attribute is present and not empty.
        if (mapping->attribute(u"lowerBound").size())
            sum = qMax(sum, mapping->attribute(u"lowerBound").toDouble());
        if (mapping->attribute(u"upperBound").size())
            sum = qMin(sum, mapping->attribute(u"upperBound").toDouble());
        return Value::ofNumber(sum);
    }

    QList<Value> operands(const XmlNode &node)
    {
        QList<Value> values;
        // Every operand is evaluated, left to right, before the operator is checked, with no short
        // cut for and or or. An unknown operand anywhere therefore marks the run as not followed,
        // even where the result would not need it.
        for (const XmlNode &child : node.children) {
            if (child.isElement())
                values.append(expression(child));
        }
        return values;
    }

    Value expression(const XmlNode &node)
    {
        const QString &name = node.name;
        // Evaluations are counted over the whole run. Past 10000, everything gives NULL and the
        // run is not followed, which bounds the work on very large or deeply nested processing.
        if (++m_steps > 10000) {
            m_ok = false;
            return {};
        }
        if (name == QLatin1String("variable")) {
            const QString identifier = node.attribute(u"identifier");
            // Reading an identifier that was never declared or set means the run is not followed,
            // rather than the value being taken as NULL.
            if (!m_values.contains(identifier))
                m_ok = false;
            return m_values.value(identifier);
        }
        // An unknown identifier here gives NULL without failing.
        if (name == QLatin1String("correct"))
            return m_correct.value(node.attribute(u"identifier"));
        if (name == QLatin1String("baseValue")) {
            const QString type = node.attribute(u"baseType");
            const QString text = node.allText().trimmed();
            if (type == QLatin1String("float") || type == QLatin1String("integer"))
                return Value::ofNumber(text.toDouble());
            if (type == QLatin1String("boolean"))
                return Value::ofBool(text == QLatin1String("true"));
            // Every other base type, identifier and string alike, becomes a one-text container,
            // even when the text is empty.
            return Value::ofTexts({text});
        }
        if (name == QLatin1String("null"))
            return {};
        if (name == QLatin1String("mapResponse"))
            return mapResponse(node.attribute(u"identifier"));
        const QList<Value> args = operands(node);
        // Comparisons and subtraction need exactly two numbers; anything else falls through to the
        // unknown case.
        const auto numbers = [&](double *a, double *b) {
            if (args.size() != 2 || args.at(0).kind != Value::Number || args.at(1).kind != Value::Number)
                return false;
            *a = args.at(0).number;
            *b = args.at(1).number;
            return true;
        };
        double a = 0;
        double b = 0;
        if (name == QLatin1String("isNull") && args.size() == 1)
            return Value::ofBool(args.first().isNull());
        if (name == QLatin1String("match") && args.size() == 2)
            return Value::ofBool(same(args.at(0), args.at(1)));
        // True when the first operand's first text is among the second operand's texts; a NULL
        // first operand is never a member.
        if (name == QLatin1String("member") && args.size() == 2)
            return Value::ofBool(!args.at(0).isNull() && args.at(1).texts.contains(args.at(0).texts.value(0)));
        if (name == QLatin1String("contains") && args.size() == 2) {
            // Every text of the second operand must be in the first. A NULL second operand gives
            // false, and repeats are not counted.
            bool all = !args.at(1).isNull();
            for (const QString &text : args.at(1).texts)
                all = all && args.at(0).texts.contains(text);
            return Value::ofBool(all);
        }
        if (name == QLatin1String("and") || name == QLatin1String("or")) {
            bool result = name == QLatin1String("and");
            // Non-boolean operands read as false; with no operands, and gives true and or gives
            // false.
            for (const Value &arg : args)
                result = name == QLatin1String("and") ? result && arg.boolean : result || arg.boolean;
            return Value::ofBool(result);
        }
        if (name == QLatin1String("not") && args.size() == 1)
            return Value::ofBool(!args.first().boolean);
        // equal allows a difference below 1e-9, while the other comparisons are exact.
        if (name == QLatin1String("equal") && numbers(&a, &b))
            return Value::ofBool(std::abs(a - b) < 1e-9);
        if (name == QLatin1String("lt") && numbers(&a, &b))
            return Value::ofBool(a < b);
        if (name == QLatin1String("lte") && numbers(&a, &b))
            return Value::ofBool(a <= b);
        if (name == QLatin1String("gt") && numbers(&a, &b))
            return Value::ofBool(a > b);
        if (name == QLatin1String("gte") && numbers(&a, &b))
            return Value::ofBool(a >= b);
        if (name == QLatin1String("subtract") && numbers(&a, &b))
            return Value::ofNumber(a - b);
        if (name == QLatin1String("sum") || name == QLatin1String("product")) {
            double result = name == QLatin1String("sum") ? 0 : 1;
            // A non-number operand adds 0 to a sum and makes a product 0.
            for (const Value &arg : args)
                result = name == QLatin1String("sum") ? result + arg.number : result * arg.number;
            return Value::ofNumber(result);
        }
        // multiple and ordered both join their operands' texts in order; with no texts at all, the
        // result is NULL.
        if (name == QLatin1String("multiple") || name == QLatin1String("ordered")) {
            QStringList texts;
            for (const Value &arg : args)
                texts += arg.texts;
            return Value::ofTexts(texts);
        }
        // Any other operator, or a known one with the wrong number of operands, cannot be
        // followed.
        m_ok = false;
        return {};
    }

    // The statements of `block` but `skip` (a branch's condition). False after exitResponse.
    bool statements(const XmlNode &block, const XmlNode *skip = nullptr)
    {
        for (const XmlNode &statement : block.children) {
            // After anything unknown, the remaining statements are passed over. skip is the
            // branch's condition, which is not a statement.
            if (!statement.isElement() || !m_ok || &statement == skip)
                continue;
            // exitResponse returns false through every enclosing condition and fragment, so
            // nothing after it runs.
            if (statement.name == QLatin1String("exitResponse"))
                return false;
            if (statement.name == QLatin1String("setOutcomeValue")) {
                const QList<Value> args = operands(statement);
                // A setOutcomeValue needs exactly one expression. It may also set an identifier
                // that was never declared, which then counts as declared.
                if (args.size() != 1)
                    m_ok = false;
                else
                    m_values.insert(statement.attribute(u"identifier"), args.first());
            } else if (statement.name == QLatin1String("responseCondition")) {
                for (const XmlNode &branch : statement.children) {
                    if (!branch.isElement())
                        continue;
                    // Branches are tried in order, and the first one taken runs. responseIf and
                    // responseElseIf take their first child element as their condition;
                    // responseElse has none and always runs.
                    bool taken = branch.name == QLatin1String("responseElse");
                    const XmlNode *condition = nullptr;
                    for (const XmlNode &child : branch.children) {
                        if (!taken && child.isElement()) {
                            condition = &child;
                            break;
                        }
                    }
                    if (condition) {
                        const Value value = expression(*condition);
                        // Only a boolean true takes a branch; NULL or a number does not. A
                        // responseIf with no child element has no condition and is not taken.
                        taken = value.kind == Value::Boolean && value.boolean;
                    }
                    if (taken) {
                        if (!statements(branch, condition))
                            return false;
                        break;
                    }
                }
            } else if (statement.name == QLatin1String("responseProcessingFragment")) {
                if (!statements(statement))
                    return false;
            } else {
                // Other statements, such as lookupOutcomeValue, cannot be followed.
                m_ok = false;
            }
        }
        return true;
    }

    // Held by reference, so the item must outlive the run.
    const XmlNode &m_item;
    QHash<QString, Value> m_values;
    QHash<QString, Value> m_correct;
    int m_steps = 0;
    bool m_ok = true;
};

// Whether `feedback` (a modalFeedback) shows after `run`.
bool shows(const XmlNode &feedback, const ResponseRun &run)
{
    // The feedback's identifier is looked for in the outcome's texts, and showHide="hide" reverses
    // the result. With FEEDBACK set to A, a feedback for A shows, one for B does not, and a hiding
    // feedback for A does not. A NULL outcome shows only hiding feedbacks.
    const Value outcome = run.outcome(feedback.attribute(u"outcomeIdentifier"));
    const bool member = outcome.texts.contains(feedback.attribute(u"identifier"));
    return feedback.attribute(u"showHide", QStringLiteral("show")) == QLatin1String("hide") ? !member : member;
}

// Reads one file or package into its SourceBuilder. read() chooses the path by whether the data is
// a zip, and every item, single or packaged, goes through readItem.
class QtiReader
{
public:
    QtiReader(const QString &path, const FileLookup &files, const Sink &sink)
        : m_path(path), m_builder(path, sink), m_files(files)
    {
    }

    Source read(const QByteArray &data)
    {
        if (looksLikeZip(data)) {
            readPackage(data);
            return m_builder.take();
        }
        XmlNode document;
        // parse reports its own problems, so a null root needs no further message.
        if (const XmlNode *root = parse(data, &document)) {
            // A lone item finds its pictures through the reader's own lookup, with an empty item
            // path. A test or manifest alone is an error, because its items are in other files.
            if (root->name == QLatin1String("assessmentItem"))
                readItem(*root, lookupFinder(m_files, QString()));
            else if (root->name == QLatin1String("assessmentTest") || root->name == QLatin1String("manifest"))
                m_builder.error(root->line, QStringLiteral("<%1> refers to items in a package: import the package "
                                                           "(.zip) instead")
                                                .arg(root->name));
            else
                m_builder.error(root->line, QStringLiteral("not a QTI item: the root element is <%1>").arg(root->name));
        }
        return m_builder.take();
    }

private:
    // The returned root points into `document`, which must outlive its use; a parse error is
    // reported at its line and column.
    const XmlNode *parse(const QByteArray &data, XmlNode *document)
    {
        XmlError error;
        if (!parseXml(data, document, &error)) {
            m_builder.error(error.line, error.message, error.column);
            return nullptr;
        }
        const XmlNode *root = rootElement(*document);
        if (!root)
            m_builder.error(1, QStringLiteral("no root element"));
        return root;
    }

    // An item's path in the package, and the manifest or test line that named it.
    struct Item
    {
        QString path;
        int line;
    };

    // The items the tests of the package name by <assessmentItemRef>, wherever nested.
    void findItemRefs(const XmlNode &node, const QString &testPath, const Archive &archive, QList<Item> *items)
    {
        // Elements other than item refs are searched at any depth, so refs inside nested sections
        // are found. Each href is resolved against the test's own path, and a ref to a missing
        // file is refused on its own while the others are kept.
        for (const XmlNode &child : node.children) {
            if (child.name != QLatin1String("assessmentItemRef")) {
                if (child.isElement())
                    findItemRefs(child, testPath, archive, items);
                continue;
            }
            const QString href = child.attribute(u"href");
            const QString path = resolvedReference(testPath, href);
            if (path.isEmpty() || !archive.contains(path))
                m_builder.refuse(child.line, QStringLiteral("the item \"%1\" is not in the package").arg(href));
            else
                items->append({path, child.line});
        }
    }

    void readPackage(const QByteArray &data)
    {
        Archive archive;
        QString error;
        if (!readArchive(data, &archive, &error)) {
            m_builder.error(0, error);
            return;
        }
        const QString manifestName = QStringLiteral("imsmanifest.xml");
        if (!archive.contains(manifestName)) {
            m_builder.error(0, QStringLiteral("no imsmanifest.xml: not a content package"));
            return;
        }
        // From here on, messages name the file inside the package: the package path followed by
        // "/imsmanifest.xml".
        m_builder.setFile(m_path + QLatin1Char('/') + manifestName);
        XmlNode manifest;
        const XmlNode *root = parse(archive.value(manifestName), &manifest);
        if (!root)
            return;
        QList<Item> items;
        QStringList tests;
        for (const XmlNode *resources : root->elements(u"resources")) {
            for (const XmlNode *resource : resources->elements(u"resource")) {
                const QString type = resource->attribute(u"type");
                // The prefix match takes both QTI 2.1 and 2.2 resource types; other resources are
                // passed over.
                const bool item = type.startsWith(QLatin1String("imsqti_item_xmlv2p"));
                if (!item && !type.startsWith(QLatin1String("imsqti_test_xmlv2p")))
                    continue;
                QString href = resource->attribute(u"href");
                if (href.isEmpty() && resource->child(u"file"))
                    href = resource->child(u"file")->attribute(u"href");
                // Manifest hrefs are resolved from the package root.
                const QString path = resolvedReference(QString(), href);
                if (path.isEmpty() || !archive.contains(path))
                    m_builder.refuse(resource->line, QStringLiteral("the resource \"%1\" is not in the package").arg(href));
                else if (item)
                    items.append({path, resource->line});
                else
                    tests.append(path);
            }
        }
        // Items the manifest leaves out but a test names come after those it lists.
        QSet<QString> listed;
        // Items keep the manifest's order. Items named by a test and not yet listed are appended
        // in test order, so each path comes at most once.
        for (const Item &item : std::as_const(items))
            listed.insert(item.path);
        for (const QString &testPath : std::as_const(tests)) {
            m_builder.setFile(m_path + QLatin1Char('/') + testPath);
            XmlNode test;
            const XmlNode *testRoot = parse(archive.value(testPath), &test);
            if (!testRoot)
                continue;
            // Only the first test's title becomes the title.
            if (testPath == tests.first())
                m_builder.setTitle(tidyText(testRoot->attribute(u"title")).simplified());
            QList<Item> named;
            findItemRefs(*testRoot, testPath, archive, &named);
            for (const Item &item : std::as_const(named)) {
                if (!listed.contains(item.path)) {
                    listed.insert(item.path);
                    items.append(item);
                }
            }
        }
        // The manifest is blamed only when the builder counts no problem so far.
        if (items.isEmpty() && m_builder.problemCount() == 0) {
            m_builder.setFile(m_path + QLatin1Char('/') + manifestName);
            m_builder.error(root->line, QStringLiteral("the manifest lists no QTI 2 item"));
        }
        // Resolves pictures against the archive; a path that is not in it gets a reason.
        const FileLookup entries = [&archive](const QString &path, QByteArray *content, QString *why) {
            if (!archive.contains(path)) {
                *why = QStringLiteral("is not in the package");
                return false;
            }
            *content = archive.value(path);
            return true;
        };
        // One item that cannot be read is refused on its own: the others still come.
        m_builder.setRefusingErrors(QStringLiteral("the item cannot be read: "));
        for (const Item &item : std::as_const(items)) {
            m_builder.setFile(m_path + QLatin1Char('/') + item.path);
            XmlNode document;
            // document is local to each turn of the loop, and readItem is done with the root
            // before it is destroyed.
            const XmlNode *itemRoot = parse(archive.value(item.path), &document);
            if (itemRoot && itemRoot->name != QLatin1String("assessmentItem"))
                m_builder.error(itemRoot->line, QStringLiteral("not a QTI item: the root element is <%1>")
                                                    .arg(itemRoot->name));
            else if (itemRoot)
                readItem(*itemRoot, lookupFinder(entries, item.path));
        }
        m_builder.setRefusingErrors(QString());
    }

    // The explanation and each choice's feedback from the item's <modalFeedback>s. False
    // when the question is refused.
    bool readFeedback(const XmlNode &item, const QString &response, const QStringList &correctIds,
                      const QStringList &choiceIds, Question *question)
    {
        // Every <modalFeedback> is converted first, and one that is not plain refuses the whole
        // question; texts stays index for index with feedbacks.
        const QList<const XmlNode *> feedbacks = item.elements(u"modalFeedback");
        QStringList texts;
        for (const XmlNode *feedback : feedbacks) {
            const HtmlText text = convertText(markup(*feedback), TextFormat::Html);
            if (!plainOnly(text, feedback->line, QStringLiteral("the feedback"), m_builder))
                return false;
            texts.append(tidyText(text.text));
        }
        if (feedbacks.isEmpty())
            return true;

        // The run uses the correct identifiers as the response; with no correct response, the
        // response is NULL.
        ResponseRun correct(item, response, correctIds);
        bool told = correct.run();
        // Even a followed run tells nothing about a feedback whose outcome was neither declared
        // nor set, so such a feedback also falls back to naming.
        for (const XmlNode *feedback : feedbacks)
            told = told && correct.declares(feedback->attribute(u"outcomeIdentifier"));
        if (!told) {
            // Which shows when cannot be told: each is named by the outcome that shows it.
            if (feedbacks.size() == 1) {
                question->generalFeedback = texts.first();
                return true;
            }
            QStringList named;
            for (int i = 0; i < feedbacks.size(); ++i) {
                if (texts.at(i).isEmpty())
                    continue;
                const XmlNode &feedback = *feedbacks.at(i);
                // An outcome FEEDBACK that hides for A writes a line such as "When FEEDBACK is not
                // "A": Try again."; empty feedbacks are left out, and the lines are joined by
                // newlines.
                named.append(QStringLiteral("When %1 is %2\"%3\": %4")
                                 .arg(feedback.attribute(u"outcomeIdentifier"),
                                      feedback.attribute(u"showHide") == QLatin1String("hide") ? QStringLiteral("not ")
                                                                                              : QString(),
                                      feedback.attribute(u"identifier"), texts.at(i)));
            }
            question->generalFeedback = named.join(QLatin1Char('\n'));
            return true;
        }
        // The explanation joins the non-empty feedbacks shown for the correct response with blank
        // lines, and forCorrect remembers which ones showed.
        QStringList shown;
        QList<bool> forCorrect;
        for (int i = 0; i < feedbacks.size(); ++i) {
            forCorrect.append(shows(*feedbacks.at(i), correct));
            if (forCorrect.last() && !texts.at(i).isEmpty())
                shown.append(texts.at(i));
        }
        question->generalFeedback = shown.join(QStringLiteral("\n\n"));

        // A feedback shown when one choice alone is given, and not for the correct
        // response, is that choice's.
        QList<QList<int>> choicesShowing(feedbacks.size());
        // Each choice is run on its own. If any run cannot be followed, the choices keep only
        // their inline feedback, while the explanation set above stays.
        for (int c = 0; c < choiceIds.size(); ++c) {
            ResponseRun alone(item, response, {choiceIds.at(c)});
            if (!alone.run())
                return true;
            for (int i = 0; i < feedbacks.size(); ++i) {
                if (!forCorrect.at(i) && shows(*feedbacks.at(i), alone))
                    choicesShowing[i].append(c);
            }
        }
        for (int i = 0; i < feedbacks.size(); ++i) {
            // A feedback goes to a choice only when exactly one choice, given alone, shows it; a
            // feedback shown for two choices, or for none, is dropped.
            if (choicesShowing.at(i).size() != 1 || texts.at(i).isEmpty())
                continue;
            // answerFeedback lines up with choiceIds because readItem appends to both for each
            // simpleChoice; the text is added after any inline feedback, with a blank between.
            QString &own = question->answerFeedback[choicesShowing.at(i).first()];
            own = own.isEmpty() ? texts.at(i) : own + QLatin1Char(' ') + texts.at(i);
        }
        return true;
    }

    void readItem(const XmlNode &item, const PictureFinder &finder)
    {
        Question question;
        question.line = item.line;
        const XmlNode *body = item.child(u"itemBody");
        // An item without a body is an error, not a refusal.
        if (!body) {
            m_builder.error(item.line, QStringLiteral("the item has no <itemBody>"));
            return;
        }
        QList<const XmlNode *> interactions;
        findInteractions(*body, &interactions);
        if (interactions.isEmpty()) {
            m_builder.refuse(item.line, QStringLiteral("the item has no interaction: it asks nothing"));
            return;
        }
        // With several interactions, even several choice interactions, the item is refused.
        if (interactions.size() > 1) {
            m_builder.refuse(item.line, QStringLiteral("%1 interactions in one item; a question has one")
                                            .arg(interactions.size()));
            return;
        }
        const XmlNode &interaction = *interactions.first();
        if (interaction.name != QLatin1String("choiceInteraction")) {
            m_builder.refuseKind(interaction.line, kindName(interaction.name));
            return;
        }
        bool ok = false;
        // maxChoices defaults to 1. Both 0 and larger values are accepted, and only 1 limits the
        // correct answers below.
        const int maxChoices = interaction.attribute(u"maxChoices", QStringLiteral("1")).trimmed().toInt(&ok);
        if (!ok || maxChoices < 0) {
            m_builder.error(interaction.line, QStringLiteral("maxChoices \"%1\" is not a whole number")
                                                  .arg(interaction.attribute(u"maxChoices")));
            return;
        }

        // The text around the interaction, with its prompt where the interaction stands.
        const HtmlText text = convertText(body->innerMarkup([&](const XmlNode &element, QString *out) {
            if (&element == &interaction) {
                const XmlNode *prompt = interaction.child(u"prompt");
                *out += QStringLiteral("<div>") + (prompt ? markup(*prompt) : QString()) + QStringLiteral("</div>");
                return true;
            }
            if (element.name == QLatin1String("math")) {
                *out += MathText::of(element).toHtmlEscaped();
                return true;
            }
            return isConditional(element);
        }),
                                          TextFormat::Html);
        question.text = text.text;

        QStringList correctIds;
        const QString response = interaction.attribute(u"responseIdentifier");
        // Correct identifiers are gathered from every declaration whose identifier is the
        // interaction's response.
        for (const XmlNode *declaration : item.elements(u"responseDeclaration")) {
            const XmlNode *correct = declaration->child(u"correctResponse");
            if (declaration->attribute(u"identifier") != response || !correct)
                continue;
            for (const XmlNode *value : correct->elements(u"value"))
                correctIds.append(value->allText().trimmed());
        }
        int credited = 0;
        QStringList choiceIds;
        for (const XmlNode *choice : interaction.elements(u"simpleChoice")) {
            // markup leaves the choice's feedbackInline out of its text; those are gathered below
            // as the choice's own feedback, each followed by a blank before tidyText.
            const HtmlText answer = convertText(markup(*choice), TextFormat::Html);
            if (!plainOnly(answer, choice->line, QStringLiteral("an answer"), m_builder))
                return;
            QString feedback;
            for (const XmlNode *inline_ : choice->elements(u"feedbackInline"))
                feedback += convertText(markup(*inline_), TextFormat::Html).text + QLatin1Char(' ');
            // The identifier is trimmed before it is compared with the correct identifiers, which
            // were trimmed too.
            choiceIds.append(choice->attribute(u"identifier").trimmed());
            const bool correct = correctIds.contains(choiceIds.last());
            question.answers.append(answer.text);
            question.answerFeedback.append(tidyText(feedback));
            question.correct.append(correct);
            credited += correct;
        }
        // Only maxChoices 1 limits the correct answers; having no correct answer at all is not
        // refused here.
        if (maxChoices == 1 && credited > 1) {
            m_builder.refuse(item.line, QStringLiteral("one answer to choose (maxChoices=\"1\"), but %1 are correct")
                                            .arg(credited));
            return;
        }
        // Feedback is read before the pictures, so a refused feedback stops the question first.
        if (!readFeedback(item, response, correctIds, choiceIds, &question))
            return;
        // The question is added only when its text has no other media and takeExhibit accepts its
        // pictures through the finder.
        if (noMedia(text.media, body->line, QStringLiteral("the question text"), m_builder)
            && takeExhibit(text.images, item.line, finder, &question, m_builder))
            m_builder.add(question);
    }

    // The file or package path, to which package entries are appended for messages.
    QString m_path;
    SourceBuilder m_builder;
    // Used only for a lone item's pictures; packaged items use the archive.
    FileLookup m_files;
};

} // namespace

Source readQti(const QByteArray &data, const QString &path, const FileLookup &files, const Sink &sink)
{
    // A new reader for each call, so nothing carries over between reads.
    return QtiReader(path, files, sink).read(data);
}

} // namespace interchange

} // namespace vextor
