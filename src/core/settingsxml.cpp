#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include "core/barelog.h"
#include "core/filewrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>

using namespace SettingsXmlDetail;

std::function<bool(const QString &path)> SettingsXml::beforeCommit;

namespace {
const QString XmlDeclaration = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");

void setOwnDeclaration(QDomDocument &document)
{
    for (QDomNode node = document.firstChild(); !node.isNull();) {
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction())
            document.removeChild(node);
        node = next;
    }
    document.insertBefore(document.createProcessingInstruction(QStringLiteral("xml"), XmlDeclaration),
                          document.firstChild());
}

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Every holder reloads the key tables when it is built. The resources never
// change while the program runs, so each is parsed once and its rows are
// stored again on every reload (over any entry of the same code, as a reread would).
void reloadKeyTable(KeyTable &table, const QString &resource)
{
    static QHash<QString, KeyTable> parsed;
    auto it = parsed.find(resource);
    if (it == parsed.end()) {
        KeyTable rows;
        SettingsXml::readKeyTable(rows, resource);
        it = parsed.insert(resource, rows);
    }
    // An empty table, or one that still is the parsed one, becomes a shared
    // copy instead of a second map of the same rows.
    if (table.isEmpty() || table.isSharedWith(*it)) {
        table = *it;
        return;
    }
    for (auto row = it->cbegin(); row != it->cend(); ++row)
        table.insert(row.key(), row.value());
}
} // namespace

SettingsXml::SettingsXml()
{
    reloadKeyTable(keyTable, QStringLiteral(":/xml/key.xml"));
    // The Korean layout shares the default table.
    reloadKeyTable(keyTableKr, QStringLiteral(":/xml/key.xml"));
}

void SettingsXml::loadLayoutTables()
{
    // Only keyboards of these layouts need them, and their rows never change.
    if (keyTableUk.isEmpty())
        reloadKeyTable(keyTableUk, QStringLiteral(":/xml/key_uk.xml"));
    if (keyTableDe.isEmpty())
        reloadKeyTable(keyTableDe, QStringLiteral(":/xml/key_de.xml"));
}

void SettingsXml::readKeyTable(KeyTable &table, const QString &path)
{
    const QDomElement root = rootElement(path);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        Key key;
        key.name = e.attribute(QStringLiteral("name"));
        key.vkCode = intAttribute(e, QStringLiteral("vkCode"));
        key.scanCode = intAttribute(e, QStringLiteral("scanCode"));
        key.hidCode = e.attribute(QStringLiteral("hidCode"));
        key.value = e.attribute(QStringLiteral("value"));
        table.insert(key.vkCode, key);
    }
}

namespace {
// True when no element of the document lies deeper than `limit`. Streamed,
// so that a hostile file is refused before the recursive DOM parser sees it.
bool nestingWithin(const QByteArray &data, int limit)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > limit)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A malformed file is left to the parser, which refuses it too.
    return true;
}
} // namespace

bool SettingsXmlDetail::readBoundedFile(const QString &path, bool base64, QByteArray &data)
{
    const QFileInfo info(path);
    // Resources cannot be created; a missing file's folder is, so that a later write succeeds.
    if (!info.exists()) {
        if (!path.startsWith(QLatin1Char(':')))
            QDir().mkpath(info.absolutePath());
        return false;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "settings file not read:" << path << file.errorString();
        return false;
    }
    if (file.size() > SettingsXml::MaxDocumentBytes) {
        qWarning().noquote() << "settings file refused, larger than" << SettingsXml::MaxDocumentBytes
                             << "bytes:" << path;
        return false;
    }
    data = base64 ? QByteArray::fromBase64(file.readAll()) : file.readAll();
    // Compiled-in files are the program's own; only files from outside are
    // streamed through once more before the parser sees them.
    const bool compiledIn = path.startsWith(QLatin1Char(':'));
    if (!compiledIn && !nestingWithin(data, SettingsXml::MaxDocumentDepth)) {
        qWarning().noquote() << "settings file refused, nested deeper than" << SettingsXml::MaxDocumentDepth
                             << "levels:" << path;
        data.clear();
        return false;
    }
    return true;
}

QDomDocument SettingsXml::openDocument(const QString &path, bool base64)
{
    QDomDocument document;
    QByteArray data;
    if (!readBoundedFile(path, base64, data))
        return document;
    QString error;
    int line = 0;
    if (!document.setContent(data, false, &error, &line)) {
        qWarning().noquote() << "settings file not read:" << path << QStringLiteral("line %1: %2").arg(line).arg(error);
        // A failed parse can leave a partial tree behind: drop it.
        return QDomDocument();
    }
    return document;
}

QDomElement SettingsXml::rootElement(const QString &path)
{
    return openDocument(path, false).documentElement();
}

QDomElement SettingsXml::rootElementBase64(const QString &path)
{
    return openDocument(path, true).documentElement();
}

QString SettingsXml::colorToHex(const QColor &color)
{
    // An invalid colour is stored as black.
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    return QStringLiteral("%1%2%3").arg(hexByte(c.red()), hexByte(c.green()), hexByte(c.blue()));
}

QString SettingsXml::colorToHexRgba(const QColor &color)
{
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    return QStringLiteral("%1%2%3%4").arg(hexByte(c.red()), hexByte(c.green()), hexByte(c.blue()), hexByte(c.alpha()));
}

QColor SettingsXml::hexToColor(const QString &text)
{
    return colorFromHex(text);
}

void SettingsXml::sortRibbonItems(QList<RibbonItem> &ribbon)
{
    // Swapping only on a strict "greater" keeps equal positions in file order,
    // and a position that is not a number never moves. Stops are few and
    // usually sorted already, so a pass without swaps ends the sort.
    for (int pass = 0; pass + 1 < ribbon.size(); ++pass) {
        bool swapped = false;
        for (int i = 0; i + 1 < ribbon.size() - pass; ++i) {
            if (ribbon.at(i).point > ribbon.at(i + 1).point) {
                ribbon.swapItemsAt(i, i + 1);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

int SettingsXml::unpairedDownTag(const QList<MacroEvent> &events, int keyCode)
{
    int result = -1;
    for (const MacroEvent &down : events) {
        if (down.keyCode != keyCode || down.state != QLatin1String("down") || down.tag < 0)
            continue;
        const bool paired = std::any_of(events.cbegin(), events.cend(), [&](const MacroEvent &up) {
            return up.keyCode == keyCode && up.state == QLatin1String("up") && up.tag == down.tag;
        });
        if (!paired)
            return down.tag;
        result = down.tag;
    }
    return result;
}

int SettingsXml::nextMacroTag(const QList<MacroEvent> &events)
{
    int largest = -1;
    for (const MacroEvent &event : events)
        largest = qMax(largest, event.tag);
    return largest + 1;
}

bool SettingsXml::writeRibbon(const QList<RibbonItem> &ribbon, const QString &name, const QString &path)
{
    QDomDocument document = openDocument(path, false);
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        document = QDomDocument();
        root = document.createElement(QStringLiteral("Parameters"));
        document.appendChild(root);
    }
    setOwnDeclaration(document);
    // A damaged or hand-edited file may hold the name more than once; the
    // reader takes the last, and the new one, written last, is the only one left.
    for (QDomElement old = root.firstChildElement(name); !old.isNull();) {
        const QDomElement next = old.nextSiblingElement(name);
        root.removeChild(old);
        old = next;
    }

    QDomElement element = document.createElement(name);
    for (const RibbonItem &item : ribbon) {
        QDomElement stop = document.createElement(QStringLiteral("ribItem"));
        stop.setAttribute(QStringLiteral("rgb"), colorToHexRgba(item.color));
        stop.setAttribute(QStringLiteral("point"), QStringLiteral("%1").arg(double(item.point)));
        element.appendChild(stop);
    }
    root.appendChild(element);
    return saveDocument(document, path);
}

namespace {
// Copies the comments around the root element of a well-formed file into
// `document`. The root's content is scanned, not built into a tree. The old
// declaration and processing instructions are not kept: one the reader
// accepted may not survive being written back.
void copyTopLevelComments(const QString &path, QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > SettingsXml::MaxDocumentBytes)
        return;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    QList<QString> comments;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            reader.skipCurrentElement();
            break;
        case QXmlStreamReader::Comment:
            comments.append(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return;
    for (const QString &text : qAsConst(comments))
        document.appendChild(document.createComment(text));
}

} // namespace

QDomDocument SettingsXml::documentWithoutRoot(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        QDir().mkpath(info.absolutePath());

    QDomDocument document;
    copyTopLevelComments(path, document);
    setOwnDeclaration(document);
    return document;
}

bool SettingsXml::saveDocument(const QDomDocument &document, const QString &path)
{
    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        // The document switches the stream to the encoding its declaration names.
        stream.setCodec("UTF-8");
        document.save(stream, 4);
    }
    FileWrite::Replacement file(path);
    if (!file.open()) {
        qCDebug(bareLog, "open for add error!");
        qWarning().noquote() << "settings file not saved:" << path << file.failure();
        return false;
    }
    QString why;
    if (FileWrite::writeAll(file.file(), bytes, why) && beforeCommit && !beforeCommit(path))
        why = QStringLiteral("abandoned before it took the file's place");
    if (!why.isEmpty() || !file.commit()) {
        // A failed write's reason; otherwise the commit's own (the sync, the rename).
        qWarning().noquote() << "settings file not saved:" << path << (why.isEmpty() ? file.failure() : why);
        return false;
    }
    return true;
}
