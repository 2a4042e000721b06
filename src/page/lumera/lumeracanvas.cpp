/*
 * Draws a device as coloured dots under a picture with holes and lays a checkable button over each
 * key or zone. setDevice creates the widgets in stacking order, and rescale later adjusts them in
 * place. Dots and picture are labels with updates turned off: they only hold geometry and content,
 * while the frame paints them through paintItems. Colours arrive through takeColorMap, which
 * reports the area to repaint. Buttons carry two separate marks, checked and selected, so that a
 * hover preview can end without losing the selection. A broadcast about the device's picture
 * rebuilds the widgets after a delay.
 */
#include "page/lumera/lumeracanvas.h"
#include "ui_lumeracanvas.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "page/lumera/dotboard.h"
#include "page/lumera/lumerabutton.h"
#include "widget/picture/devicepicture.h"

#include <QBitmap>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>

namespace {
const QString MoveFrameStyle = QStringLiteral("QWidget#layout{border:%1px dashed rgb(255,90,50);}");
constexpr int MoveFrameWidth = 2;
// Both places hold %1, so a single arg() call fills in the path for hover and checked alike.
const QString LightZoneStyle = QStringLiteral(
    "QPushButton{background:transparent;border:none;}"
    "QPushButton:hover{border-image:url(%1);}"
    "QPushButton:checked{border-image:url(%1);}");
const QString MarkStyle = QStringLiteral(
    "QPushButton{background:transparent;border:none;}"
    "QPushButton:hover{border:2px solid rgb(255,90,50);background-color:rgba(255,90,50,120);}"
    "QPushButton:checked{border:2px solid rgb(255,90,50);background-color:rgba(255,90,50,120);}");
// A zone of a device whose name may not become a path has no picture.
const QString BareZoneStyle = QStringLiteral("QPushButton{background:transparent;border:none;}");
} // namespace

LumeraCanvas::LumeraCanvas(Kind kind, const char *name, const QSize &size, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LumeraCanvas)
    , m_kind(kind)
{
    if (objectName().isEmpty())
        setObjectName(QLatin1String(name));
    ui->setupUi(this);
    // The frame calls back here to paint. Capturing this is sound as long as the frame does not
    // outlive the canvas.
    ui->frame->paintItems = [this](QPainter &painter, const QRegion &region) { paintItems(painter, region); };
    resize(size);
    // Handset canvases do not listen for picture changes; the others do when a broadcast bus
    // exists.
    if (m_kind != Kind::Handset) {
        if (QuorBroadcast *bus = QuorBroadcast::instance())
            bus->subscribe(CUSTOM_EVENT_IMAGE, this, &LumeraCanvas::onImageEvent);
    }
}

LumeraCanvas::~LumeraCanvas()
{
    delete ui;
}

// Only stores the factor for the next setDevice; rescale is the call that applies one to existing
// widgets.
void LumeraCanvas::setScale(float scale)
{
    m_scale = scale;
}

void LumeraCanvas::setDevice(const Device &device)
{
    m_device = device;
    // Must be known before buildItems, since applyZoneStyle builds the zone picture paths from it.
    m_pictureFolder = DevicePicture::folder(device);
    setSizeAndMargin();
    buildItems();
}

// Leaves 2 design units around the device for the move frame: a device 200 wide gets 204, with a
// margin of 2 on either side.
void LumeraCanvas::setSizeAndMargin()
{
    const float s = m_scale;
    resize(cut(s * float(m_device.width + 4)), cut(s * float(m_device.height + 4)));
    const int margin = cut(s * 2);
    ui->layout->setContentsMargins(margin, margin, margin, margin);
}

void LumeraCanvas::applyZoneStyle(LumeraButton *button, int pictureOffset)
{
    const KeyBtn key = button->keyBtn();
    QString style = MarkStyle;
    if (key.tag == QLatin1String("light")) {
        // The offset turns a key index into a picture number: index 105 with offset 100 reads
        // btn_light5.png.
        const QString path = m_pictureFolder.isEmpty()
            ? QString()
            : m_pictureFolder + QStringLiteral("btn_light%1.png").arg(key.index - pictureOffset);
        const QSize size(cut(float(key.width2) * m_scale), cut(float(key.height2) * m_scale));
        // Without a picture the whole rectangle reacts.
        button->setMask(zoneRegion(path, size));
        style = path.isEmpty() ? BareZoneStyle : lightZoneStyle(path);
    }
    // Setting a style sheet makes the button drop its kept drawing and evaluate the rules again.
    // The selection methods restyle often, so an unchanged sheet is skipped.
    if (button->styleSheet() != style)
        button->setStyleSheet(style);
}

QString LumeraCanvas::lightZoneStyle(const QString &picturePath)
{
    return LightZoneStyle.arg(picturePath);
}

void LumeraCanvas::placePicture()
{
    const QSize size(cut(m_scale * float(m_device.width)), cut(m_scale * float(m_device.height)));
    const QString path = DevicePicture::path(m_device, QStringLiteral("_tran"), true);
    const QPixmap pixmap = path.isEmpty() ? QPixmap() : QPixmap(path);
    m_picture->setScaledContents(true);
    // The label gets its geometry even without a picture, so a missing file leaves the dots
    // uncovered and the layout unchanged.
    if (pixmap.isNull() || size.isEmpty())
        m_picture->clear();
    else
        m_picture->setPixmap(pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_picture->setGeometry(0, 0, size.width(), size.height());
    // The label's own updates are off, so a new pixmap would not show until the frame repaints.
    ui->frame->update();
}

// Dots are drawn in layout order, so where neighbours overlap the later key lies on top; the
// picture follows last.
void LumeraCanvas::paintItems(QPainter &painter, const QRegion &region)
{
    const QRect bounds = region.boundingRect();
    for (const PaintedDot &each : m_dotOrder) {
        const QLabel *dot = each.dot;
        const QRect place = dot->geometry();
        // The cheap test against the bounding rectangle comes first and spares most of the exact
        // region tests when little has changed.
        if (dot->isHidden() || !bounds.intersects(place) || !region.intersects(place))
            continue;
        const QImage &image = dotImage(dot);
        if (image.isNull())
            continue;
        // As the toolkit clips a widget to its mask; an empty mask clips nothing.
        if (each.masked)
            painter.setClipRegion(each.mask.translated(place.topLeft()));
        painter.drawImage(place.topLeft(), image);
        // Without this the next unmasked dot would still be clipped to this one's shape.
        if (each.masked)
            painter.setClipping(false);
    }

    // The picture covers the dots but for its holes, as its label would.
    if (!m_picture || m_picture->isHidden() || !region.intersects(m_picture->geometry()))
        return;
    const QPixmap pixmap = m_picture->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return;
    const QRect place = m_picture->geometry();
    // placePicture scales the pixmap to the label's size, so filtering is needed only if the two
    // have come apart.
    if (pixmap.size() != place.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(place, pixmap);
}

// Creation order is stacking order: dots, picture, then buttons on top, where they receive the
// mouse. It adds widgets and deletes none, so onTimerOut removes the old ones before calling it
// again.
void LumeraCanvas::buildItems()
{
    QWidget *frame = ui->frame;
    prepareLayout();
    // A key listed twice is coloured through its last dot.
    QMap<int, QLabel *> byKey;
    m_dotOrder.clear();
    for (const KeyBtn &key : qAsConst(m_device.keys)) {
        if (!hasItem(key))
            continue;
        QLabel *dot = newDot(frame, key);
        // The frame paints it.
        dot->setUpdatesEnabled(false);
        dot->show();
        byKey.insert(key.index, dot);
        // Unlike byKey, this list keeps each dot, so a key listed twice is still painted twice.
        m_dotOrder.push_back({dot, QRegion(), false});
    }
    // Copied from the map in ascending key order. The binary search in dotFor and the merge in
    // takeColorMap both depend on that order.
    m_dots.clear();
    m_dots.reserve(std::size_t(byKey.size()));
    for (auto dot = byKey.cbegin(); dot != byKey.cend(); ++dot)
        m_dots.push_back({dot.key(), dot.value()});
    noteDotMasks();

    // Created after the dots, so the picture covers them but for its holes.
    m_picture = new QLabel(frame);
    m_picture->setUpdatesEnabled(false);
    placePicture();
    m_picture->show();

    m_buttons.clear();
    for (const KeyBtn &key : qAsConst(m_device.keys)) {
        if (!hasItem(key))
            continue;
        auto *button = new LumeraButton(frame);
        button->setGeometry(buttonRect(key));
        button->setKeyBtn(key);
        // Has to precede any setChecked, which does nothing on a button that is not checkable.
        button->setCheckable(true);
        // The keyboard style sets no border for the plain state, so the widget
        // style would paint its own opaque panel over the dots.
        button->setFlat(true);
        // Comes after setKeyBtn because applyZoneStyle reads the key back from the button.
        restyle(button);
        button->show();
        connect(button, SIGNAL(btn_clicked(int)), this, SLOT(button_clicked(int)));
        connect(button, SIGNAL(btn_hover(int)), this, SLOT(button_hover(int)));
        connect(button, SIGNAL(btn_leave(int)), this, SLOT(button_leave(int)));
        m_buttons.append(button);
    }
}

// Moves and resizes the existing widgets, so checks and selection marks survive. A keyboard pairs
// keys with buttons by position, relying on buildItems having appended them in the same order with
// the same hasItem filter; the other kinds search by key index.
void LumeraCanvas::rescale(float scale)
{
    m_scale = scale;
    setSizeAndMargin();
    prepareLayout();
    const bool zoneCanvas = m_kind != Kind::Keyboard;
    int position = 0;
    for (const KeyBtn &key : qAsConst(m_device.keys)) {
        if (!hasItem(key))
            continue;
        if (QLabel *dot = dotFor(key.index))
            rescaleDot(dot, key);
        LumeraButton *button = nullptr;
        if (zoneCanvas) {
            for (LumeraButton *candidate : qAsConst(m_buttons)) {
                if (candidate->keyBtn().index == key.index) {
                    button = candidate;
                    break;
                }
            }
        } else {
            button = m_buttons.value(position);
        }
        // Counted before the null check, so that each key with an item takes one position whether
        // or not a button was found.
        ++position;
        if (!button)
            continue;
        button->setGeometry(buttonRect(key));
        if (zoneCanvas) {
            button->setKeyBtn(key);
            button->setCheckable(true);
        }
        restyle(button);
    }
    // paintItems uses the noted masks and not the labels' own, so they are read again once the
    // dots have been rescaled.
    noteDotMasks();
    if (m_picture)
        placePicture();
}

QLabel *LumeraCanvas::dotFor(int key) const
{
    const auto found = std::lower_bound(m_dots.cbegin(), m_dots.cend(), key,
                                        [](const KeyedDot &dot, int wanted) { return dot.key < wanted; });
    // lower_bound stops at the first key not below the wanted one. With dots 3 and 7, a search for
    // 5 lands on 7, so equality must be checked too.
    return found != m_dots.cend() && found->key == key ? found->dot : nullptr;
}

void LumeraCanvas::noteDotMasks()
{
    for (PaintedDot &each : m_dotOrder) {
        each.mask = each.dot->mask();
        each.masked = !each.mask.isEmpty();
    }
}

QList<KeyBtn> LumeraCanvas::keyBtnList() const
{
    QList<KeyBtn> keys;
    for (const LumeraButton *button : m_buttons)
        keys.append(button->keyBtn());
    return keys;
}

QList<KeyBtn> LumeraCanvas::checkedKeyBtns() const
{
    QList<KeyBtn> keys;
    for (const LumeraButton *button : m_buttons) {
        if (button->isChecked())
            keys.append(button->keyBtn());
    }
    return keys;
}

// With select false only the check changes and the selection mark stays as it was.
void LumeraCanvas::setChecked(LumeraButton *button, bool on, bool select)
{
    button->setChecked(on);
    if (select)
        button->setSelected(on);
}

void LumeraCanvas::restyleAll()
{
    for (LumeraButton *button : qAsConst(m_buttons))
        restyle(button);
}

// Replaces the whole selection: buttons not listed lose both marks. setListedChecked, by contrast,
// leaves the others alone.
void LumeraCanvas::setSelectedKeys(const QList<int> &indexes)
{
    for (LumeraButton *button : qAsConst(m_buttons)) {
        restyle(button);
        setChecked(button, indexes.contains(button->keyBtn().index), true);
    }
}

void LumeraCanvas::setListedChecked(const QList<int> &indexes, bool on)
{
    for (LumeraButton *button : qAsConst(m_buttons)) {
        restyle(button);
        if (indexes.contains(button->keyBtn().index))
            setChecked(button, on, true);
    }
}

void LumeraCanvas::setKindChecked(const QString &tag, bool on)
{
    for (LumeraButton *button : qAsConst(m_buttons)) {
        restyle(button);
        if (button->keyBtn().tag == tag)
            setChecked(button, on, true);
    }
}

void LumeraCanvas::setAllChecked(bool on)
{
    restyleAll();
    for (LumeraButton *button : qAsConst(m_buttons))
        setChecked(button, on, true);
}

// Checks without selecting, which lets leaveKeys tell a preview from a selected key.
void LumeraCanvas::hoverKeys(const QList<int> &indexes)
{
    for (LumeraButton *button : qAsConst(m_buttons)) {
        if (indexes.contains(button->keyBtn().index)) {
            restyle(button);
            button->setChecked(true);
        }
    }
}

void LumeraCanvas::leaveKeys(const QList<int> &indexes)
{
    for (LumeraButton *button : qAsConst(m_buttons)) {
        if (!indexes.contains(button->keyBtn().index))
            continue;
        // While m_zoneSelected is set, a selected button keeps its check when the hover ends;
        // otherwise each listed button is unchecked.
        if (m_zoneSelected && button->isSelected())
            continue;
        button->setChecked(false);
    }
}

// A button counts when its centre lies in the rectangle, however little of the rest does. position
// shifts the button's coordinates into those of the drag. Only checks change here, not selection
// marks.
void LumeraCanvas::selectInRect(const QPoint &position, const QPoint &from, const QPoint &to, bool &anyChecked)
{
    // The larger corner itself lies outside; a drag without extent is one pixel.
    const int left = qMin(from.x(), to.x());
    const int top = qMin(from.y(), to.y());
    const int dx = qAbs(from.x() - to.x());
    const int dy = qAbs(from.y() - to.y());
    // A drag from 100 to 140 covers 100 to 139, whichever end it started from.
    const int right = dx ? left + dx - 1 : left;
    const int bottom = dy ? top + dy - 1 : top;

    for (LumeraButton *button : qAsConst(m_buttons)) {
        const int cx = position.x() + button->x() + button->width() / 2;
        const int cy = position.y() + button->y() + button->height() / 2;
        restyle(button);
        if (cx >= left && cx <= right && cy >= top && cy <= bottom) {
            button->setChecked(true);
            // Only ever set to true, so a caller can pass the same flag through several canvases.
            anyChecked = true;
        } else {
            button->setChecked(false);
        }
    }
}

void LumeraCanvas::clearSelection()
{
    for (LumeraButton *button : qAsConst(m_buttons))
        setChecked(button, false, true);
}

// Keeps the selection marks, unlike clearSelection.
void LumeraCanvas::uncheckButtons()
{
    for (LumeraButton *button : qAsConst(m_buttons))
        button->setChecked(false);
}

void LumeraCanvas::setButtonsCheckable(bool checkable)
{
    for (LumeraButton *button : qAsConst(m_buttons))
        button->setCheckable(checkable);
}

void LumeraCanvas::setButtonsVisible(bool visible)
{
    for (LumeraButton *button : qAsConst(m_buttons))
        button->setVisible(visible);
}

void LumeraCanvas::setMoveFrame(bool on)
{
    m_moveFrame = on;
    ui->layout->setStyleSheet(on ? MoveFrameStyle.arg(MoveFrameWidth) : QString());
    // The backdrop is hidden while the move frame is on. m_backdrop keeps the colour, so switching
    // the frame off brings it back, including one set in the meantime.
    ui->frame->setBackdrop(on ? QColor() : m_backdrop);
}

void LumeraCanvas::setBackdrop(const QColor &colour)
{
    m_backdrop = colour;
    ui->frame->setBackdrop(m_moveFrame ? QColor() : m_backdrop);
}

// Schedules the repaint through the event loop. repaintDots instead paints at once, for a caller
// that took the region from takeColorMap itself.
void LumeraCanvas::setColorMap(const QMap<int, QColor> &colours)
{
    const QRegion changed = takeColorMap(colours);
    if (!changed.isEmpty())
        ui->frame->update(changed);
}

void LumeraCanvas::repaintDots(const QRegion &area)
{
    ui->frame->repaint(area);
}

QRegion LumeraCanvas::takeColorMap(const QMap<int, QColor> &colours)
{
    // A dot the map does not mention turns fully transparent, so a map describes the whole device
    // and not just the changes.
    const QColor none(0, 0, 0, 0);
    QVarLengthArray<QRect, 256> changed;
    QRect bounds;
    // Both maps run in key order: one walk through the two, no look-ups.
    auto colour = colours.cbegin();
    for (const KeyedDot &dot : m_dots) {
        // With dots 2 and 5 and colours for 3 and 5, dot 2 finds no match, then colour 3 is
        // skipped and dot 5 takes its own.
        while (colour != colours.cend() && colour.key() < dot.key)
            ++colour;
        const bool given = colour != colours.cend() && colour.key() == dot.key;
        if (storeDotColor(dot.dot, given ? colour.value() : none)) {
            changed.append(dot.dot->geometry());
            bounds |= changed.last();
        }
    }
    // Neighbouring dots overlap and leave only slivers between them, so when
    // many changed (an effect sweeping the device) their bounding rectangle
    // is repainted: one rectangle clips every drawing at once, where the exact
    // union of a hundred dots costs more to build and to clip against than
    // the slivers cost to paint again. A few dots are repainted alone.
    if (std::size_t(changed.size()) * 4 > m_dots.size())
        return bounds;
    QRegion region;
    for (const QRect &place : changed)
        region += place;
    return region;
}

// Adds the device name, since a key index alone does not say which canvas it came from.
void LumeraCanvas::button_clicked(int index)
{
    emit btn_clicked(m_device.name, index);
}

void LumeraCanvas::button_hover(int index)
{
    emit btn_hover(m_device.name, index);
}

void LumeraCanvas::button_leave(int index)
{
    emit btn_leave(m_device.name, index);
}

void LumeraCanvas::onImageEvent(QVariant value)
{
    const QString name = value.toString();
    // Remembered for good: a canvas reloads its picture at most once.
    if (name == m_lastImageName || name != m_device.name)
        return;
    qDebug().noquote() << "收到广播：CUSTOM_EVENT_IMAGE" << name;
    m_lastImageName = name;
    // With this as context the call is dropped if the canvas is destroyed during the delay.
    QTimer::singleShot(reloadDelayMs, this, &LumeraCanvas::onTimerOut);
}

void LumeraCanvas::onTimerOut()
{
    // Direct children only: deleting a widget deletes its own children, so listing those too would
    // delete them twice.
    const QList<QWidget *> items = ui->frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The lists hold plain pointers, so they are emptied before the widgets go; nothing running
    // during the deletion can then reach a dead one.
    m_dots.clear();
    m_dotOrder.clear();
    m_buttons.clear();
    m_picture = nullptr;
    qDeleteAll(items);
    // The new pictures may replace zone pictures and masks of the same name.
    m_pictures.clear();
    // The new buttons start without the checks and selection marks of the old ones.
    buildItems();
}

// Entries are kept per path and size and compared with the file's length and modification time on
// each call, so a replaced file is loaded anew. A missing file is noted as -1 bytes with a null
// pixmap. The reference points into m_pictures and must not be held past its clearing.
LumeraCanvas::CachedPicture &LumeraCanvas::cached(const QString &path, const QSize &size)
{
    const QString key = QStringLiteral("%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    CachedPicture &entry = m_pictures[key];
    const QFileInfo file(path);
    const qint64 bytes = file.exists() ? file.size() : -1;
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    if (entry.bytes != bytes || entry.modified != modified) {
        // Starting from a blank entry also resets hasRegion, so the region of the old picture is
        // not reused.
        entry = CachedPicture();
        entry.bytes = bytes;
        entry.modified = modified;
        if (bytes >= 0 && !size.isEmpty()) {
            const QPixmap pixmap(path);
            if (!pixmap.isNull())
                entry.pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    return entry;
}

QPixmap LumeraCanvas::zonePicture(const QString &path, const QSize &size)
{
    if (path.isEmpty())
        return QPixmap();
    return cached(path, size).pixmap;
}

QRegion LumeraCanvas::zoneRegion(const QString &path, const QSize &size)
{
    if (path.isEmpty())
        return QRegion();
    CachedPicture &entry = cached(path, size);
    // The flag is needed because an empty region is a valid result and cannot stand for "not
    // worked out yet". A picture that is missing or has no mask gives an empty region, which as a
    // widget mask means no clipping.
    if (!entry.hasRegion) {
        const QBitmap mask = entry.pixmap.isNull() ? QBitmap() : entry.pixmap.mask();
        entry.region = mask.isNull() ? QRegion() : QRegion(mask);
        entry.hasRegion = true;
    }
    return entry.region;
}
