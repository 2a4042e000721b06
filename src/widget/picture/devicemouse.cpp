/*
 * Builds a text button and a line picture for each key entry of the device and keeps the two lists
 * in step. setDevice makes them anew and returns to the main layer; setButtonTexts and
 * setFnButtonTexts then fill in the labels and choose the layer through fnLayer. That flag decides
 * whether the left button's line is dimmed when not selected. A click unchecks the other buttons,
 * moves the highlighted line and ends in itemClicked.
 */
#include "widget/picture/devicemouse.h"
#include "ui_devicemouse.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "widget/picture/devicepicture.h"
#include "widget/picture/keybutton.h"
#include "widget/widgetstyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

// Compared with a key's index, not with its vkCode.
constexpr int LeftButton = 1;
// These states are the last number in the line picture's name, see lineStyle.
constexpr int LineNormal = 1;
constexpr int LineSelected = 2;
constexpr int LineDimmed = 3;

const QString ButtonStyle = QStringLiteral(
    "QPushButton{background:transparent;color:rgb(204,204,204);border-radius:3px;}"
    "QPushButton:hover{background-color:rgb(15,15,15);}"
    "QPushButton:checked{color:rgb(255,90,50);}"
    "QPushButton:!enabled{background:transparent;color:rgb(102,102,102);}");

} // namespace

DeviceMouse::DeviceMouse(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceMouse)
{
    ui->setupUi(this);
    ui->labImage->setScaledContents(true);
    if (auto *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_IMAGE, this, &DeviceMouse::onImageEvent);
    // The values are language keys, translated at each use. Codes may share one: 236 and 242 both
    // give mouse12, 235 and 243 both mouse13.
    defaultTexts = {
        {232, QStringLiteral("mouse1")},  {233, QStringLiteral("mouse3")},  {234, QStringLiteral("mouse2")},
        {235, QStringLiteral("mouse13")}, {236, QStringLiteral("mouse12")}, {237, QStringLiteral("mouse8")},
        {240, QStringLiteral("mouse9")},  {241, QStringLiteral("mouse10")}, {242, QStringLiteral("mouse12")},
        {243, QStringLiteral("mouse13")},
    };
}

DeviceMouse::~DeviceMouse()
{
    delete ui;
}

QString DeviceMouse::lineStyle(int index, int state) const
{
    // No picture for a name that may not become a path.
    if (!isSafeName(device.name))
        return QString();
    // Index 4 in the selected state ends in btn_line4_2. As a border image the picture is
    // stretched to the label's size.
    return QStringLiteral("QLabel{border-image:url(%1/image/%2/btn_line%3_%4)}")
        .arg(dataPath, device.name)
        .arg(index)
        .arg(state);
}

void DeviceMouse::setDevice(const Device &newDevice)
{
    device = newDevice;
    fnLayer = false;
    imageWidth = device.width;
    imageHeight = device.height;
    // Global scale only; the page's zoom reaches the photograph through setImageScale.
    ui->labImage->setFixedSize(scaledSize(device.width, device.height));
    loadImage();

    // Deleted later, as this may be called from a slot of one of these buttons.
    for (KeyButton *button : qAsConst(buttons))
        button->deleteLater();
    for (QLabel *line : qAsConst(lines))
        line->deleteLater();
    buttons.clear();
    lines.clear();
    // The texts are keyed by button address, which a new button could be given again.
    fullTexts.clear();

    const QFont font = labelFont();
    for (const KeyBtn &key : qAsConst(device.keys)) {
        if (key.tag != QLatin1String("key"))
            continue;
        auto *button = new KeyButton(this);
        // By name for the simulated application's clicks.
        button->setObjectName(QStringLiteral("mouseButton%1").arg(key.index));
        button->setGeometry(scaledRectBy(key.x, key.y, key.width, key.height, scale));
        button->setFocusPolicy(Qt::NoFocus);
        button->setKeyBtn(key, device.layoutVariant);
        const bool left = key.index == LeftButton;
        button->setCheckable(!left);
        button->setEnabled(!left);
        button->setStyleSheet(ButtonStyle);
        button->setFont(font);
        button->show();
        connect(button, QOverload<bool, KeyBtn>::of(&KeyButton::clicked), this, &DeviceMouse::onItemBtnClicked);
        // Needs the geometry and font set above, since the text is cut to the button's width as
        // measured in its font.
        setButtonText(button, languageText(defaultTexts.value(key.vkCode)));
        buttons.append(button);

        auto *line = new QLabel(this);
        line->setGeometry(scaledRectBy(key.x2, key.y2, key.width2, key.height2, scale));
        line->setStyleSheet(lineStyle(key.index, left ? LineDimmed : LineNormal));
        // setLineState reads the index back from here to know which button the line belongs to.
        line->setAccessibleName(QString::number(key.index));
        line->show();
        lines.append(line);
    }
}

void DeviceMouse::setScale(float newScale)
{
    scale = newScale;
    const QFont font = labelFont();
    for (KeyButton *button : qAsConst(buttons)) {
        const KeyBtn key = button->keyBtn();
        button->setGeometry(scaledRectBy(key.x, key.y, key.width, key.height, scale));
        // Set before the text, which is measured in this font.
        button->setFont(font);
        // The whole text again, cut to the new width.
        setButtonText(button, fullTexts.value(button));
    }
    // Lines and buttons are built in pairs from the same entries.
    for (int i = 0; i < lines.size() && i < buttons.size(); ++i) {
        const KeyBtn key = buttons.at(i)->keyBtn();
        lines.at(i)->setGeometry(scaledRectBy(key.x2, key.y2, key.width2, key.height2, scale));
    }
}

// Resizes the photograph alone; buttons and lines move only in setScale.
void DeviceMouse::setImageScale(float newScale)
{
    scale = newScale;
    if (scale >= 0 && device.opened)
        ui->labImage->setFixedSize(scaledSizeBy(device.width, device.height, scale));
}

void DeviceMouse::setLanguage()
{
}

void DeviceMouse::setButtonText(KeyButton *button, const QString &text)
{
    // The uncut text is kept because the button's own may already end in an ellipsis and could not
    // grow back on zooming in.
    fullTexts.insert(button, text);
    button->setText(QFontMetrics(button->font()).elidedText(text, Qt::ElideRight, button->width()));
}

QFont DeviceMouse::labelFont() const
{
    // Scale 0.8 gives 10.4; scale 0.5 would give 6.5 and is raised to 9; scale 1.5 would give 19.5
    // and is held at 13.
    return WidgetStyle::uiFont(qBound(9.0f, 13 * scale, 13.0f));
}

// Gives 0 when nothing is checked, the value clearSelection also passes to setLineState for no
// selection.
int DeviceMouse::lastCheckedIndex() const
{
    int index = 0;
    for (KeyButton *button : buttons) {
        if (button->isChecked())
            index = button->keyBtn().index;
    }
    return index;
}

QString DeviceMouse::buttonName(int vkCode) const
{
    const QString key = defaultTexts.value(vkCode);
    return key.isEmpty() ? QString() : languageText(key).toUpper();
}

void DeviceMouse::setButtonTexts(const QMap<int, QString> &texts)
{
    fnLayer = false;
    for (KeyButton *button : qAsConst(buttons)) {
        const KeyBtn key = button->keyBtn();
        const auto it = texts.constFind(key.index);
        // The given texts go by index, the fallback by vkCode.
        setButtonText(button, it != texts.constEnd() ? it.value() : buttonName(key.vkCode));
    }
    for (KeyButton *button : qAsConst(buttons)) {
        if (button->keyBtn().index == LeftButton) {
            button->setCheckable(false);
            button->setEnabled(false);
        }
    }
    // Comes after the left button has stopped being checkable and so lost its check; otherwise a
    // pick from the Fn layer would leave its line highlighted.
    setLineState(lastCheckedIndex());
}

void DeviceMouse::setFnButtonTexts(const QMap<int, QString> &texts)
{
    // Set before setLineState, which then draws the left button's line as a normal one.
    fnLayer = true;
    // A button without an entry shows the text for "nothing" here, not its default name as in the
    // main layer.
    for (KeyButton *button : qAsConst(buttons))
        setButtonText(button, texts.value(button->keyBtn().index, languageText(QStringLiteral("nothing"))));
    for (KeyButton *button : qAsConst(buttons)) {
        if (button->keyBtn().index == LeftButton) {
            button->setEnabled(true);
            button->setCheckable(true);
        }
    }
    setLineState(lastCheckedIndex());
}

void DeviceMouse::setButtonsVisible(bool visible)
{
    for (KeyButton *button : qAsConst(buttons))
        button->setVisible(visible);
    for (QLabel *line : qAsConst(lines))
        line->setVisible(visible);
}

void DeviceMouse::clearSelection()
{
    // No itemClicked is emitted, as setChecked does not count as a click.
    for (KeyButton *button : qAsConst(buttons))
        button->setChecked(false);
    setLineState(0);
}

KeyBtn DeviceMouse::checkedKeyBtn() const
{
    for (KeyButton *button : buttons) {
        if (button->isChecked())
            return button->keyBtn();
    }
    return KeyBtn();
}

void DeviceMouse::setLineState(int index)
{
    for (QLabel *line : qAsConst(lines)) {
        const int n = line->accessibleName().toInt();
        const int state = n == index ? LineSelected : (n == LeftButton && !fnLayer ? LineDimmed : LineNormal);
        const QString style = lineStyle(n, state);
        if (line->styleSheet() != style)
            line->setStyleSheet(style);
    }
}

void DeviceMouse::onItemBtnClicked(bool checked, KeyBtn keybtn)
{
    if (checked) {
        // A copy, since a slot of itemClicked may call setDevice, which clears the list.
        const QList<KeyButton *> list = buttons;
        for (KeyButton *button : list) {
            if (button->keyBtn().vkCode == keybtn.vkCode)
                continue;
            button->setChecked(false);
            button->onClicked(false);
        }
        // Has to follow the loop: each onClicked(false) there re-enters this method and resets the
        // lines with setLineState(0).
        setLineState(keybtn.index);
    } else {
        setLineState(0);
    }
    emit itemClicked(checked, keybtn);
}

void DeviceMouse::loadImage()
{
    ui->labImage->setPixmap(DevicePicture::photograph(device));
}

void DeviceMouse::onImageEvent(const QVariant &value)
{
    if (DevicePicture::reloadWanted(value, device, pendingImage))
        QTimer::singleShot(reloadDelayMs, this, &DeviceMouse::onTimerOut);
}

void DeviceMouse::onTimerOut()
{
    loadImage();
    pendingImage.clear();
}
