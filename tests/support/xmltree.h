#pragma once
// Compares XML documents as element trees: tag, attributes as a map (their
// order in the file carries no meaning), trimmed text and children in order.
// Comments, processing instructions and indentation are ignored.

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>

namespace XmlTree {

struct Node
{
    QString tag;                         // empty for "no element"
    QMap<QString, QString> attributes;
    QString text;
    QList<Node> children;
};

Node fromElement(const QDomElement &element);
// The root element of a file or of XML text; an empty Node when there is none.
Node fromFile(const QString &path);
Node fromString(const QString &xml);

// Empty when the trees are equal, otherwise where and how they first differ.
QString difference(const Node &expected, const Node &actual);

} // namespace XmlTree

// QtTest check: fails with the first difference of the two trees.
#define QUOR_COMPARE_XML(actual, expected)                                       \
    do {                                                                         \
        const QString quorXmlDiff = XmlTree::difference((expected), (actual));   \
        if (!quorXmlDiff.isEmpty())                                              \
            QFAIL(qPrintable(quorXmlDiff));                                      \
    } while (false)
