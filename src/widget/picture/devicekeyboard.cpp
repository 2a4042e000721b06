/*
 * Lays one button over each key of the device's layout and turns clicks and hovers on them into
 * signals for the page. setDevice comes first: it fills keyButtons from the device's entries, and
 * the selecting, marking and painting methods then walk that list. A click passes from
 * KeyButton::onClicked to onItemBtnClicked, which keeps the pick single unless multiSelect is on,
 * then emits itemClicked. Painting and erasing change the tints and keyLightList together and send
 * the whole list. The effect preview is a child window stretched over the picture, to which the
 * calls about it are handed on.
 */
#include "widget/picture/devicekeyboard.h"
#include "ui_devicekeyboard.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "widget/picture/colorwindow.h"
#include "widget/picture/devicepicture.h"
#include "widget/picture/keybutton.h"
#include "widget/widgetstyle.h"

#include <QBitmap>
#include <QEvent>
#include <QTimer>

DeviceKeyboard::DeviceKeyboard(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceKeyboard)
{
    ui->setupUi(this);
    ui->labImage->setScaledContents(true);
    // The photograph is held at twice its size; the page decides the shown size.
    ui->labImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (auto *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_IMAGE, this, &DeviceKeyboard::onImageEvent);
    colorWindow = new ColorWindow(this);
    colorWindow->hide();
}

DeviceKeyboard::~DeviceKeyboard()
{
    delete ui;
}

QString DeviceKeyboard::keyStyle() const
{
    // The one arg fills every %1, so border width and corner radius stay equal.
    return QStringLiteral("QPushButton{background:transparent;}"
                          "QPushButton:hover{border:%1px solid rgb(255,90,50);border-radius:%1px;}"
                          "QPushButton:checked{border:%1px solid rgb(255,90,50);border-radius:%1px;}")
        .arg(WidgetStyle::scaledNumber(1.5f));
}

void DeviceKeyboard::setDevice(const Device &newDevice, float newScale)
{
    device = newDevice;
    scale = newScale;
    imageWidth = device.width;
    imageHeight = device.height;
    loadImage();

    // Every profile switch shows the keyboard again: the buttons there are
    // reused, cleared to a new button's state, as building and polishing a
    // hundred buttons is most of the time a switch takes. A reused button's
    // sheet is set once the caller is done, as the page usually sets another
    // one at once (setKeysCheckable).
    const QString style = keyStyle();
    bool staleSheets = false;
    // Counts the buttons in use, not the entries read: entries with another tag are skipped, so a
    // position in device.keys is not a position in keyButtons.
    int used = 0;
    for (const KeyBtn &key : qAsConst(device.keys)) {
        if (key.tag != QLatin1String("key"))
            continue;
        KeyButton *button = nullptr;
        if (used < keyButtons.size()) {
            button = keyButtons.at(used);
            // Must come before setKeyBtn. clearState takes off the inner lines only while the
            // button still counts as the L-shaped Enter, and that is judged by the key it stood
            // for until now.
            button->clearState();
            staleSheets = staleSheets || button->styleSheet() != style;
        } else {
            button = new KeyButton(this);
            button->setStyleSheet(style);
            button->setFocusPolicy(Qt::NoFocus);
            // Hover events of the button reach eventFilter below through this.
            button->installEventFilter(this);
            connect(button, QOverload<bool, KeyBtn>::of(&KeyButton::clicked), this,
                    &DeviceKeyboard::onItemBtnClicked);
            keyButtons.append(button);
        }
        ++used;
        // By index for the simulated application's clicks.
        button->setObjectName(QStringLiteral("keyButton%1").arg(key.index));
        button->setGeometry(scaledRectBy(key.x, key.y, key.width, key.height, scale));
        button->setKeyBtn(key, device.layoutVariant);
        // A key with code 0 still reports clicks but cannot stay checked. setKeysCheckable later
        // replaces this setting on all buttons alike.
        button->setCheckable(key.vkCode != 0);
        button->show();
    }
    sheetsPending = staleSheets;
    // One queued call is enough for several switches in a row: it works on the buttons present
    // when it runs.
    if (sheetsPending && !sheetsQueued) {
        sheetsQueued = true;
        QMetaObject::invokeMethod(this, &DeviceKeyboard::applyPendingSheets, Qt::QueuedConnection);
    }
    // A slot may still be running on a button left over: it goes later.
    while (keyButtons.size() > used)
        keyButtons.takeLast()->deleteLater();
}

void DeviceKeyboard::applyPendingSheets()
{
    sheetsQueued = false;
    // setKeysCheckable has chosen the sheets in the meantime. Going on would put the hover and
    // checked borders back on keys it had just made plain.
    if (!sheetsPending)
        return;
    sheetsPending = false;
    const QString style = keyStyle();
    for (KeyButton *button : qAsConst(keyButtons)) {
        if (button->styleSheet() != style)
            button->setStyleSheet(style);
    }
}

void DeviceKeyboard::setScale(float newScale)
{
    scale = newScale;
    for (KeyButton *button : qAsConst(keyButtons)) {
        // Worked out from the design rectangle in the key, not from the present geometry, so
        // rounding does not add up over repeated zooming.
        const KeyBtn key = button->keyBtn();
        button->setGeometry(scaledRectBy(key.x, key.y, key.width, key.height, scale));
    }
    colorWindow->setScale(scale);
    // Takes the keyboard's size at this moment, so the widget has to be resized before setScale is
    // called.
    colorWindow->setGeometry(0, 0, width(), height());
}

void DeviceKeyboard::loadImage()
{
    ui->labImage->setPixmap(DevicePicture::photograph(device));
    // Also happens on a delayed reload: the preview stays hidden until showColorWindow(true).
    colorWindow->hide();
}

void DeviceKeyboard::onImageEvent(const QVariant &value)
{
    if (DevicePicture::reloadWanted(value, device, pendingImage))
        QTimer::singleShot(reloadDelayMs, this, &DeviceKeyboard::onTimerOut);
}

void DeviceKeyboard::onTimerOut()
{
    // The keyboard shown now: the page may have switched since the event.
    loadImage();
    pendingImage.clear();
}

void DeviceKeyboard::setKeysCheckable(bool on)
{
    // The sheets are set right here, so the queued call of setDevice has nothing left to do.
    sheetsPending = false;
    const QString style = on ? keyStyle() : QStringLiteral("QPushButton{background:transparent;}");
    const bool lShapedEnter = device.layoutVariant == LayoutUk || device.layoutVariant == LayoutDe;
    for (KeyButton *button : qAsConst(keyButtons)) {
        const KeyBtn key = button->keyBtn();
        if (lShapedEnter && key.vkCode == 13) {
            const QPixmap shape = QPixmap(QStringLiteral(":/image/uk_enter.png"))
                                      .scaled(scaledSize(key.width, key.height), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
            // The mask cuts the rectangle to the key's outline. Outside it the button neither
            // paints nor takes the mouse, which leaves the neighbouring key reachable.
            button->setMask(shape.mask());
        }
        // An unchanged sheet is not set again: that would polish the button anew.
        if (button->styleSheet() != style)
            button->setStyleSheet(style);
        // Done while the button is still checkable, as setChecked has no effect on one that is
        // not.
        if (!on)
            button->setChecked(false);
        button->setCheckable(on);
    }
}

void DeviceKeyboard::showEditedMarks(bool show)
{
    for (KeyButton *button : qAsConst(keyButtons))
        button->showEdited(show);
}

void DeviceKeyboard::markEditedKeys(const QList<int> &keyIndexes)
{
    for (KeyButton *button : qAsConst(keyButtons)) {
        button->setEdited(keyIndexes.contains(button->keyBtn().index));
        // Takes off the red that markEditedFnKeys may have left.
        button->showColor(false);
    }
}

// The two marks are independent. With edited indexes {5} and Fn keys {5, 9}, key 5 gets the edited
// mark and the red tint, key 9 the tint only.
void DeviceKeyboard::markEditedFnKeys(const QList<int> &editedIndexes, const QList<int> &fnKeyIndexes)
{
    for (KeyButton *button : qAsConst(keyButtons)) {
        const int index = button->keyBtn().index;
        button->setEdited(editedIndexes.contains(index));
        if (fnKeyIndexes.contains(index)) {
            // The colour goes first, because showColor builds its sheet from the stored one.
            button->setColor(QColor(255, 0, 0));
            button->showColor(true);
        } else {
            button->showColor(false);
        }
    }
}

// Matches by vkCode, so keys that share a code change together. setChecked does not emit clicked,
// so no itemClicked follows.
void DeviceKeyboard::setKeyChecked(const KeyBtn &keyBtn, bool checked)
{
    for (KeyButton *button : qAsConst(keyButtons)) {
        if (button->keyBtn().vkCode == keyBtn.vkCode)
            button->setChecked(checked);
    }
}

void DeviceKeyboard::uncheckAll()
{
    for (KeyButton *button : qAsConst(keyButtons))
        button->setChecked(false);
}

// The first checked button in layout order, or a default KeyBtn when none is checked.
KeyBtn DeviceKeyboard::checkedKeyBtn() const
{
    for (KeyButton *button : keyButtons) {
        if (button->isChecked())
            return button->keyBtn();
    }
    return KeyBtn();
}

// Leaving multi-selection removes checks and tints from the buttons but keeps keyLightList.
void DeviceKeyboard::setMultiSelect(bool on)
{
    multiSelect = on;
    if (on)
        return;
    for (KeyButton *button : qAsConst(keyButtons)) {
        button->setChecked(false);
        button->showColor(false);
    }
}

void DeviceKeyboard::selectKeysInRect(QPoint a, QPoint b)
{
    // The corners may come in any order: (50,80) and (10,20) give a band at (10,20), 40 wide and
    // 60 high. The minimum of 1 keeps a band without movement from being empty.
    const QRect band(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMax(1, qAbs(a.x() - b.x())),
                     qMax(1, qAbs(a.y() - b.y())));
    for (KeyButton *button : qAsConst(keyButtons)) {
        const QPoint centre = button->pos() + QPoint(button->width() / 2, button->height() / 2);
        // The centre decides, so a key merely touched at its edge is left out. Keys outside are
        // unchecked: a new band replaces the selection.
        button->setChecked(band.contains(centre));
    }
}

void DeviceKeyboard::paintCheckedKeys(const QColor &color)
{
    for (KeyButton *button : qAsConst(keyButtons)) {
        if (!button->isChecked())
            continue;
        button->setColor(color);
        button->showColor(true);
        const int index = button->keyBtn().index;
        // The key's old entry goes before the new one is appended, so a repainted key moves to the
        // end: {3 red, 7 blue} with key 3 painted green becomes {7 blue, 3 green}.
        for (int i = 0; i < keyLightList.size(); ++i) {
            if (keyLightList.at(i).keyIndex == index) {
                keyLightList.removeAt(i);
                break;
            }
        }
        keyLightList.append(KeyLight{index, color});
    }
    emit keyLightListChanged(keyLightList);
}

// The keys stay checked, so they can be painted again at once.
void DeviceKeyboard::eraseCheckedKeys()
{
    for (KeyButton *button : qAsConst(keyButtons)) {
        if (!button->isChecked())
            continue;
        button->showColor(false);
        const int index = button->keyBtn().index;
        for (int i = 0; i < keyLightList.size(); ++i) {
            if (keyLightList.at(i).keyIndex == index) {
                keyLightList.removeAt(i);
                break;
            }
        }
    }
    emit keyLightListChanged(keyLightList);
}

// Only adds tints: a key missing from the list keeps what it shows. The first entry for a key
// wins, and no signal is emitted.
void DeviceKeyboard::setKeyLightList(const QList<KeyLight> &list)
{
    keyLightList = list;
    for (KeyButton *button : qAsConst(keyButtons)) {
        const int index = button->keyBtn().index;
        for (const KeyLight &light : list) {
            if (light.keyIndex == index) {
                button->setColor(light.color);
                button->showColor(true);
                break;
            }
        }
    }
}

void DeviceKeyboard::showColorWindow(bool show)
{
    if (!show) {
        colorWindow->hide();
        return;
    }
    colorWindow->setGeometry(0, 0, width(), height());
    colorWindow->show();
    // Needed because buttons made after the constructor lie above the preview in the stacking
    // order.
    colorWindow->raise();
}

void DeviceKeyboard::setColorWindowMode(int kind, int direction)
{
    colorWindow->setMode(kind, direction);
}

void DeviceKeyboard::setCenterVisible(bool visible)
{
    colorWindow->setCenterVisible(visible);
}

void DeviceKeyboard::setCenter(int x, int y)
{
    colorWindow->setCenter(x, y);
}

QPoint DeviceKeyboard::center() const
{
    return colorWindow->center();
}

void DeviceKeyboard::setColorWindowRibbon(const QList<RibbonItem> &ribbon, int x, int y, int width)
{
    colorWindow->setRibbon(ribbon);
    colorWindow->setCenter(x, y);
    colorWindow->setWidth(width);
}

void DeviceKeyboard::onItemBtnClicked(bool checked, KeyBtn keybtn)
{
    if (checked && !multiSelect) {
        // Iterate over a copy: the page may rebuild the buttons from a slot.
        const QList<KeyButton *> buttons = keyButtons;
        for (KeyButton *button : buttons) {
            if (button->keyBtn().vkCode == keybtn.vkCode)
                continue;
            button->setChecked(false);
            // Comes back into this method with checked false, which skips the loop and emits
            // itemClicked(false) for that key. The page thus hears of the other keys first and of
            // the picked key last.
            button->onClicked(false);
        }
    }
    emit itemClicked(checked, keybtn);
}

bool DeviceKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        if (auto *button = qobject_cast<KeyButton *>(watched)) {
            // The position is in the keyboard's own coordinates, as the buttons are its direct
            // children.
            if (event->type() == QEvent::HoverEnter)
                emit itemHoverEnter(button->pos(), button->keyBtn());
            else
                emit itemHoverLeave();
        }
    }
    return QWidget::eventFilter(watched, event);
}
