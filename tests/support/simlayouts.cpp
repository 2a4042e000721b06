/*
 * Derives element rectangles and pictures from a device's catalogue width and height, then writes
 * them as the files the program loads. keyboardKeys and mouseKeys compute the geometry,
 * simLayoutXml turns it into text, and simDevicePicture draws the device in catalogue coordinates
 * before scaling it to the size asked for. The keyboard drawing reuses the computed rectangles,
 * while the mouse drawing has its own numbers, which must be kept in step with MouseButtons and
 * the light zones by hand. installSimLayouts runs installDevice for each catalogue entry, and that
 * writes the layout first and the pictures after it.
 */
#include "simlayouts.h"

#include "fixturewrite.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "manager/devicelayout.h"
#include "widget/picture/devicepicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

namespace QuorTest {

namespace {

// Keyboard rows in key units, one string per row: "vk[:width[:height]]" with
// the virtual-key code in hex, or "_width" for a gap. Code 00 is the Fn key.
struct Block
{
    float x;                 // left edge in key units
    bool fullSizeOnly;       // dropped from the tenkeyless board
    // The position in this list is the keyboard row, so a row without keys still needs an empty
    // string. At most six entries fit, because keyboardKeys counts columns in six slots.
    QVector<const char *> rows;
};

// The order of the blocks fixes the key numbers: the main block takes 1 to 74, the navigation
// block 75 to 87 and the number pad 88 to 104. With the droppable block last, a key has the same
// number on both boards. Codes may repeat (0D is in two blocks), so only the number identifies a
// key.
const QVector<Block> KeyboardBlocks = {
    {0, false,
     {"1B _1 70 71 72 73 _.5 74 75 76 77 _.5 78 79 7A 7B",
      "C0 31 32 33 34 35 36 37 38 39 30 BD BB 08:2",
      "09:1.5 51 57 45 52 54 59 55 49 4F 50 DB DD DC:1.5",
      "14:1.75 41 53 44 46 47 48 4A 4B 4C BA DE 0D:2.25",
      "A0:2.25 5A 58 43 56 42 4E 4D BC BE BF A1:2.75",
      "A2:1.25 5B:1.25 A4:1.25 20:6.25 A5:1.25 00:1.25 5D:1.25 A3:1.25"}},
    {15.25f, false, {"2C 91 13", "2D 24 21", "2E 23 22", "", "_1 26", "25 28 27"}},
    {18.5f, true, {"", "90 6F 6A 6D", "67 68 69 6B:1:2", "64 65 66", "61 62 63 0D:1:2", "60:2 6E"}},
};
// The right edge of the last block shown: 18.5 plus four keys is 22.5, and without the number pad
// 15.25 plus three keys is 18.25. Changing a block's position or width means changing these too.
constexpr float FullWidthUnits = 22.5f;
constexpr float TenkeylessUnits = 18.25f;
constexpr float HeightUnits = 6.25f;   // six rows and the gap under the function row
// The least free space around the keys, in picture pixels. It has to exceed the 15 that
// drawKeyboard's body takes up outside them: 14 of padding and half of a 2-pixel outline.
constexpr float KeyboardMargin = 24;
// Catalogue pictures narrower than this get the tenkeyless board.
constexpr int FullSizeMinWidth = 1100;

// Mouse buttons: where each points on the 400 × 600 drawing; the labels sit in
// the 440-pixel column the mouse page adds on the left, the drawing below a
// 30-pixel band.
struct MouseButton
{
    int index;
    int vkCode;
    int mDef;
    QPoint target;
};

// The last three targets are the centres of the shapes drawMouse paints: the forward button at
// (78, 270), 14 by 36, has its centre at (85, 288). Moving a shape there means moving its target
// here, or the label line ends beside the button.
const QVector<MouseButton> MouseButtons = {
    {1, 232, 1, {140, 80}},    // left
    {2, 233, 2, {265, 135}},   // right
    {3, 234, 3, {200, 190}},   // wheel click
    {4, 237, 6, {200, 246}},   // DPI loop
    {5, 236, 5, {85, 288}},    // forward
    {6, 235, 4, {85, 340}},    // back
};
const QSize MouseDesign(400, 600);
const QSize HandsetDesign(600, 600);
constexpr int MouseColumn = 440;
constexpr int MouseBand = 30;
constexpr int LabelX = 20;
constexpr int LabelWidth = 170;
constexpr int LabelHeight = 30;
constexpr int LineHeight = 10;
// Line pictures per state: normal, selected, dimmed.
const QColor LineColours[3] = {QColor(140, 140, 145), QColor(255, 90, 50), QColor(70, 70, 72)};

const QString KeyboardModes = QStringLiteral("<lightModel><list1 model='0,1,2,3,4,5,6,7,8,9,10,11,17'/>"
                                             "<list2 model='0,2,3,17'/><list3 model='0,3,17'/></lightModel>");
// The modes a model-10 mouse's page has options for; the other mice show fixed lists.
const QString MouseModes = QStringLiteral("<lightModel><list1 model='1,2,3,4,8,9,11,12,14,16,17'/>"
                                          "<list2 model='2,3,16,17'/><list3 model='2,3,16,17'/></lightModel>");
const QString HandsetModes = QStringLiteral("<lightModel><list1 model='17,0,1,2,3,11'/></lightModel>");

QList<KeyBtn> keyboardKeys(const Device &device)
{
    const bool full = device.width >= FullSizeMinWidth;
    const float units = full ? FullWidthUnits : TenkeylessUnits;
    // The smaller of the two fits keeps the keys square and inside both margins. A picture of 1100
    // by 400 gives 1052 / 22.5 = 46.76 across and 352 / 6.25 = 56.32 down, so the unit is 46.76
    // and the spare height is split evenly above and below.
    const float unit = std::min((device.width - 2 * KeyboardMargin) / units,
                                (device.height - 2 * KeyboardMargin) / HeightUnits);
    const float left = (device.width - unit * units) / 2;
    const float top = (device.height - unit * HeightUnits) / 2;
    QList<KeyBtn> keys;
    // One counter per row, kept across the blocks, so columns run on from left to right. Row 3 has
    // 13 keys in the main block and none in the navigation block, so the number pad's first key
    // there gets column 13.
    QVector<int> columns(6, 0);
    for (const Block &block : KeyboardBlocks) {
        if (block.fullSizeOnly && !full)
            continue;
        for (int row = 0; row < block.rows.size(); ++row) {
            float x = block.x;
            // Row 0 sits at the top and the others move down a quarter unit, so row 5 starts at
            // 5.25 and ends at 6.25, which is HeightUnits.
            const float y = row == 0 ? 0 : row + 0.25f;
            for (const QString &token : QString::fromLatin1(block.rows.at(row)).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (token.startsWith(QLatin1Char('_'))) {
                    x += token.mid(1).toFloat();
                    continue;
                }
                const QStringList parts = token.split(QLatin1Char(':'));
                const float w = parts.size() > 1 ? parts.at(1).toFloat() : 1;
                const float h = parts.size() > 2 ? parts.at(2).toFloat() : 1;
                KeyBtn key;
                key.tag = QStringLiteral("key");
                // The size is read before the append, so numbers start at 1 and have no holes.
                // Gaps never reach this line and use up no number.
                key.index = key.index2 = key.lightIndex = keys.size() + 1;
                key.vkCode = parts.at(0).toInt(nullptr, 16);
                key.fnCode = 0;
                key.row = row;
                key.column = columns[row]++;
                // Edges rounded once, so that neighbours meet without overlapping.
                key.x = qRound(left + x * unit);
                key.y = qRound(top + y * unit);
                // The width is the rounded right edge minus the rounded left one, not a rounded
                // width. With a unit of 46.76 and a left edge of 24, the first keys of row 1 start
                // at 24, 71, 118 and 164, so their widths are 47, 47 and 46.
                key.width = qRound(left + (x + w) * unit) - int(key.x);
                key.height = qRound(top + (y + h) * unit) - int(key.y);
                keys.append(key);
                x += w;
            }
        }
    }
    return keys;
}

QList<KeyBtn> mouseKeys(const Device &device)
{
    // The drawing is stretched to the catalogue's size; so are the targets.
    const qreal sx = qreal(device.width) / MouseDesign.width();
    const qreal sy = qreal(device.height) / MouseDesign.height();
    QList<KeyBtn> keys;
    for (const MouseButton &b : MouseButtons) {
        const QPoint target(qRound(b.target.x() * sx), qRound(b.target.y() * sy));
        KeyBtn key;
        key.tag = QStringLiteral("key");
        key.index = b.index;
        key.vkCode = b.vkCode;
        key.mDef = b.mDef;
        // Labels and lines are in page coordinates, so the band and the column are added to the
        // target after scaling and are not stretched themselves.
        const int lineY = MouseBand + target.y();
        key.x = LabelX;
        key.y = lineY - LabelHeight / 2;
        key.width = LabelWidth;
        key.height = LabelHeight;
        key.x2 = LabelX + LabelWidth + 8;
        key.y2 = lineY - LineHeight / 2;
        // The line starts 8 pixels after the label and reaches the target. For the left button on
        // a 400 by 600 picture the label is at (20, 95), the line starts at (198, 105) and is 440
        // + 140 - 198 = 382 wide, which ends it at 580, the target's place on the page.
        key.width2 = MouseColumn + target.x() - int(key.x2);
        key.height2 = LineHeight;
        keys.append(key);
    }
    // Light zones: the logo and the wheel.
    const QRectF zones[] = {{172 * sx, 412 * sy, 56 * sx, 56 * sy}, {188 * sx, 150 * sy, 24 * sx, 70 * sy}};
    // Zones are numbered from 1 again, so an index is unique only together with its tag. Unlike
    // the buttons, their rectangles stay in picture coordinates, without the column and the band,
    // and both rectangles of an element are the same.
    const char *tags[] = {"logo", "scroll"};
    for (int i = 0; i < 2; ++i) {
        KeyBtn zone;
        zone.tag = QLatin1String(tags[i]);
        zone.index = i + 1;
        zone.x = zone.x2 = qRound(zones[i].x());
        zone.y = zone.y2 = qRound(zones[i].y());
        zone.width = zone.width2 = qRound(zones[i].width());
        zone.height = zone.height2 = qRound(zones[i].height());
        keys.append(zone);
    }
    return keys;
}

// The leading space lets calls be chained straight after the tag name: an x of 24 becomes "
// x='24'". Values are formatted with six significant digits at most, which is enough for whole
// pixel positions.
QString attribute(const char *name, double value)
{
    return QStringLiteral(" %1='%2'").arg(QLatin1String(name)).arg(value);
}

// Keyboards write one rectangle with plain names. Other kinds write two with the suffixes 1 and 2,
// for a button its label and its line, and light zones leave out the key code and the default
// function.
QString keyElement(const KeyBtn &k, int type)
{
    QString e = QLatin1Char('<') + k.tag;
    if (type == DeviceType::Keyboard) {
        e += attribute("index", k.index) + attribute("lightIndex", k.lightIndex) + attribute("vkCode", k.vkCode)
             + attribute("fnCode", k.fnCode) + attribute("row", k.row) + attribute("column", k.column)
             + attribute("x", double(k.x)) + attribute("y", double(k.y)) + attribute("width", k.width)
             + attribute("height", k.height);
    } else {
        e += attribute("index", k.index);
        if (k.tag == QLatin1String("key"))
            e += attribute("vkCode", k.vkCode) + attribute("mDef", k.mDef);
        e += attribute("x1", double(k.x)) + attribute("y1", double(k.y)) + attribute("width1", k.width)
             + attribute("height1", k.height) + attribute("x2", double(k.x2)) + attribute("y2", double(k.y2))
             + attribute("width2", k.width2) + attribute("height2", k.height2);
    }
    return e + QStringLiteral("/>");
}

// ---- pictures ----------------------------------------------------------------

struct Palette
{
    QColor body, outline, cap, capEdge;
    // The lighting editor's picture: the key faces let the key's light
    // (painted beneath the picture) through, as a real one's do.
    bool lightThrough = false;
};

// The braces fill only the four colours, so lightThrough stays false until simDevicePicture sets
// it.
Palette paletteFor(bool dim)
{
    if (dim)
        return {QColor(38, 38, 40), QColor(70, 70, 74), QColor(46, 46, 48), QColor(80, 80, 84)};
    return {QColor(26, 26, 28), QColor(96, 96, 102), QColor(40, 40, 44), QColor(120, 120, 128)};
}

void drawKeyboard(QPainter &p, const Device &device, const Palette &c)
{
    const QList<KeyBtn> keys = keyboardKeys(device);
    // Starts as a null rectangle, which a union ignores, so the origin does not get pulled into
    // the bounds.
    QRectF bounds;
    for (const KeyBtn &k : keys)
        bounds |= QRectF(k.x, k.y, k.width, k.height);
    p.setPen(QPen(c.outline, 2));
    p.setBrush(c.body);
    p.drawRoundedRect(bounds.adjusted(-14, -14, 14, 14), 16, 16);
    for (const KeyBtn &k : keys) {
        const QRectF cap = QRectF(k.x, k.y, k.width, k.height).adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(QPen(c.capEdge, 1.2));
        p.setBrush(c.cap);
        p.drawRoundedRect(cap, 5, 5);
        // The key's top face, a little lighter than its sides.
        p.setPen(Qt::NoPen);
        QColor face = c.cap.lighter(125);
        if (c.lightThrough) {
            face.setAlpha(60);
            // Source mode replaces the opaque cap's pixels with the face at alpha 60 of 255.
            // Blending it over the cap as usual would leave the picture opaque there and hide the
            // light. The mode is set back after each face, since the next cap has to be blended
            // normally.
            p.setCompositionMode(QPainter::CompositionMode_Source);
        }
        p.setBrush(face);
        p.drawRoundedRect(cap.adjusted(4, 3, -4, -7), 4, 4);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// Used for both the drawing and the lighting mask, so the two outlines match. The horizontal
// radius of 120 is half the width, which makes the top and bottom fully round.
QPainterPath mouseBody()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(80, 40, 240, 540), 120, 110);
    return body;
}

void drawMouse(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.outline, 3));
    p.setBrush(c.body);
    p.drawPath(mouseBody());
    p.setPen(QPen(c.capEdge, 2));
    p.drawLine(QPointF(200, 42), QPointF(200, 150));
    p.drawLine(QPointF(200, 220), QPointF(200, 236));
    // Angles are in sixteenths of a degree, counter-clockwise from the right. From 200 degrees
    // over 140 this is the lower part of the ellipse, a seam between the front buttons and the
    // palm.
    p.drawArc(QRectF(80, 200, 240, 120), 200 * 16, 140 * 16);
    p.setBrush(c.cap);
    p.drawRoundedRect(QRectF(188, 150, 24, 70), 10, 10);    // wheel
    p.drawRoundedRect(QRectF(190, 238, 20, 16), 4, 4);      // DPI button
    p.drawRoundedRect(QRectF(78, 270, 14, 36), 5, 5);       // forward
    p.drawRoundedRect(QRectF(78, 322, 14, 36), 5, 5);       // back
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(200, 440), 26, 26);                // logo
}

void drawHandset(QPainter &p, const Palette &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.outline, 34, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(120, 60, 360, 460), 20 * 16, 140 * 16);
    // The same arc again, 26 wide over 34, leaves a rim of 4 pixels on either side as the outline.
    p.setPen(QPen(c.body, 26, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(120, 60, 360, 460), 20 * 16, 140 * 16);
    p.setPen(QPen(c.outline, 3));
    p.setBrush(c.body);
    for (const QRectF &cup : {QRectF(90, 280, 130, 220), QRectF(380, 280, 130, 220)}) {
        p.drawRoundedRect(cup, 50, 50);
        p.setBrush(c.cap);
        p.drawRoundedRect(cup.adjusted(22, 30, -22, -30), 34, 34);
        // The inner pad changed the brush, so it is set back for the next cup's body.
        p.setBrush(c.body);
    }
    // The microphone boom.
    p.setPen(QPen(c.outline, 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath boom(QPointF(140, 470));
    boom.quadTo(QPointF(150, 560), QPointF(260, 550));
    p.drawPath(boom);
}

// A label line: thin, ending in a dot on the button.
QImage linePicture(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The line and the dot stop 4 pixels before the right edge, so that the dot's radius of 3.5 is
    // not cut off.
    const qreal mid = size.height() / 2.0;
    p.setPen(QPen(colour, 1.5));
    p.drawLine(QPointF(0, mid), QPointF(size.width() - 4, mid));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(size.width() - 4, mid), 3.5, 3.5);
    return image;
}

// A home row's picture: wider than most devices, and the row is lower than
// the picture, so the device keeps a margin above and below.
QImage homePicture(const Device &device, bool dim)
{
    QImage canvas(430, 236, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // The device is fitted into 410 by 170 and centred on the canvas, which leaves at least 10
    // pixels at the sides and 33 above and below.
    const QImage drawn = simDevicePicture(device, QSize(410, 170), dim);
    QPainter p(&canvas);
    p.drawImage((canvas.width() - drawn.width()) / 2, (canvas.height() - drawn.height()) / 2, drawn);
    return canvas;
}

bool save(const QImage &image, const QString &path)
{
    if (QFile::exists(path))
        return true;
    // Encoded in memory first, so placeFile gets complete data and an encoding failure writes
    // nothing. The format is named because the line pictures' paths have no extension to tell it
    // from.
    QBuffer png;
    return png.open(QIODevice::WriteOnly) && image.save(&png, "PNG") && placeFile(path, png.data());
}

bool installDevice(const Device &device)
{
    const QString xml = simLayoutXml(device);
    // A kind without a layout counts as success. So does a layout file that is already there, and
    // then none of the pictures below is looked at or drawn.
    if (xml.isEmpty() || QFile::exists(DeviceLayout::filePath(device)))
        return true;
    const QString folder = DevicePicture::folder(device);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    bool ok = placeFile(DeviceLayout::filePath(device), xml.toUtf8().toBase64());

    const QString base = folder + deviceImageName(device.name, device.layoutVariant);
    const QSize size(device.width, device.height);
    const QImage picture = simDevicePicture(device, size * 2);
    // The call stands before "&& ok", here and below, so that one failure does not keep the
    // remaining pictures from being written.
    ok = save(picture, base + QStringLiteral(".png")) && ok;
    ok = save(simDevicePicture(device, size * 2, false, true), base + QStringLiteral("_tran.png")) && ok;
    ok = save(homePicture(device, false), base + QStringLiteral("_in.png")) && ok;
    ok = save(homePicture(device, true), base + QStringLiteral("_out.png")) && ok;
    if (device.type == DeviceType::Mouse) {
        // The lighting editor's mask: the mouse's outline, opaque.
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(qreal(device.width) / MouseDesign.width(), qreal(device.height) / MouseDesign.height());
        p.fillPath(mouseBody(), Qt::black);
        p.end();
        ok = save(mask, base + QStringLiteral("_tran2.png")) && ok;
        // Only buttons have label lines. The light zones are passed over, as their numbers 1 and 2
        // would name the files of the first two buttons.
        for (const KeyBtn &k : simLayoutKeys(device)) {
            if (k.tag != QLatin1String("key"))
                continue;
            for (int state = 1; state <= 3; ++state)
                ok = save(linePicture(QSize(k.width2, k.height2), LineColours[state - 1]),
                          folder + QStringLiteral("btn_line%1_%2").arg(k.index).arg(state))
                     && ok;
        }
    }
    return ok;
}

} // namespace

// A headset gets an empty list although it has a layout: its file holds modes only.
QList<KeyBtn> simLayoutKeys(const Device &device)
{
    switch (device.type) {
    case DeviceType::Keyboard: return keyboardKeys(device);
    case DeviceType::Mouse: return mouseKeys(device);
    default: return {};
    }
}

QString simLayoutXml(const Device &device)
{
    QString modes;
    switch (device.type) {
    case DeviceType::Keyboard: modes = KeyboardModes; break;
    case DeviceType::Mouse: modes = MouseModes; break;
    case DeviceType::Handset: modes = HandsetModes; break;
    default: return QString();
    }
    // The mode lists go in unescaped as ready XML, ahead of the elements. A keyboard's file thus
    // reads layout, lightModel, then one key element after another.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layout>") + modes;
    for (const KeyBtn &k : simLayoutKeys(device))
        xml += keyElement(k, device.type);
    return xml + QStringLiteral("</layout>\n");
}

QImage simDevicePicture(const Device &device, QSize size, bool dim, bool lightThrough)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaves before the divisions below, which a zero width or height would break. The caller gets
    // a transparent image, or a null one when the size itself is empty.
    if (device.width <= 0 || device.height <= 0 || size.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in the catalogue's picture coordinates, fitted and centred.
    const qreal scale = std::min(qreal(size.width()) / device.width, qreal(size.height()) / device.height);
    // Moved before scaling, so the offset is in pixels of the result. A 1100 by 400 device in 410
    // by 170 is scaled by 0.373 to a height of 149, and moves down by about 10.
    p.translate((size.width() - scale * device.width) / 2, (size.height() - scale * device.height) / 2);
    p.scale(scale, scale);
    Palette colours = paletteFor(dim);
    colours.lightThrough = lightThrough;
    // Mice and headsets are drawn at one design size, stretched to the catalogue's.
    const auto stretch = [&](QSize design) {
        p.scale(qreal(device.width) / design.width(), qreal(device.height) / design.height());
    };
    switch (device.type) {
    case DeviceType::Keyboard: drawKeyboard(p, device, colours); break;
    case DeviceType::Mouse: stretch(MouseDesign); drawMouse(p, colours); break;
    case DeviceType::Handset: stretch(HandsetDesign); drawHandset(p, colours); break;
    default: break;
    }
    return image;
}

bool installSimLayouts()
{
    bool ok = true;
    for (const QString &file : {QStringLiteral("keyboard.tml"), QStringLiteral("mouse.tml")}) {
        // A failed device only turns the result false; the devices after it are still installed.
        for (const Device &device : Catalogue::readDevices(Catalogue::folder() + QLatin1Char('/') + file))
            ok = installDevice(device) && ok;
    }
    return ok;
}

} // namespace QuorTest
