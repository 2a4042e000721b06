/*
 * Turns XML into plain Node trees and names the first place where two of them differ. Text and
 * file input are both parsed without namespace processing and end in the same recursive
 * conversion. Attribute order does not matter to a comparison, since they sit in a map sorted by
 * name, but the order of child elements does.
 */
#include "xmltree.h"

#include <QDomDocument>
#include <QFile>

namespace XmlTree {

Node fromElement(const QDomElement &element)
{
    Node node;
    if (element.isNull())
        return node;
    node.tag = element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        node.attributes.insert(a.name(), a.value());
    }
    // Text pieces are joined across child elements, so x<b/>y gives "xy", and trimmed once at the
    // end. Comments are dropped.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            node.children.append(fromElement(child.toElement()));
        else if (child.isText() || child.isCDATASection())
            node.text += child.nodeValue();
    }
    node.text = node.text.trimmed();
    return node;
}

Node fromString(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml, false);
    return fromElement(document.documentElement());
}

Node fromFile(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    // A file that cannot be opened leaves the document empty, and the result is a default Node.
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file, false);
    return fromElement(document.documentElement());
}

namespace {

QString describe(const QMap<QString, QString> &attributes)
{
    QStringList parts;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        parts << QStringLiteral("%1=\"%2\"").arg(it.key(), it.value());
    return parts.join(QLatin1Char(' '));
}

// `where` is the path so far: the second child of a root "a" is reported as "/a[1]/" and its
// expected tag, counting from 0.
QString differenceAt(const Node &expected, const Node &actual, const QString &where)
{
    const QString here = where + QLatin1Char('/') + (expected.tag.isEmpty() ? QStringLiteral("(none)") : expected.tag);
    if (expected.tag != actual.tag)
        return QStringLiteral("%1: tag \"%2\" expected, \"%3\" found").arg(here, expected.tag, actual.tag);
    // All strings go into one arg call, so a "%1" inside an attribute value is not taken for a
    // place marker.
    if (expected.attributes != actual.attributes)
        return QStringLiteral("%1: attributes [%2] expected, [%3] found")
            .arg(here, describe(expected.attributes), describe(actual.attributes));
    if (expected.text != actual.text)
        return QStringLiteral("%1: text \"%2\" expected, \"%3\" found").arg(here, expected.text, actual.text);
    for (int i = 0; i < qMin(expected.children.size(), actual.children.size()); ++i) {
        const QString d = differenceAt(expected.children.at(i), actual.children.at(i),
                                       here + QStringLiteral("[%1]").arg(i));
        if (!d.isEmpty())
            return d;
    }
    // Counts are compared last, so a child that differs within the common length is reported
    // first, which says more than the two numbers.
    if (expected.children.size() != actual.children.size())
        return QStringLiteral("%1: %2 children expected, %3 found")
            .arg(here).arg(expected.children.size()).arg(actual.children.size());
    return QString();
}

} // namespace

// An empty string means the trees are equal, as two default Nodes also are.
QString difference(const Node &expected, const Node &actual)
{
    return differenceAt(expected, actual, QString());
}

} // namespace XmlTree
