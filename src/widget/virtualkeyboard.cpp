/*
 * Reads the key records into a map by index, makes one button per record and turns clicks into
 * keyClicked() signals. Building is put off: showEvent(), buttons() and keys() go through
 * ensureKeys(), which also applies a mode chosen earlier. Clicks arrive in onButtonClicked(),
 * which either reports a single key at once or collects records in comboList until
 * completeCombination() sends and clears them. comboList, modifierHeld and the buttons' checked
 * states together describe the combination being picked.
 */
#include "widget/virtualkeyboard.h"
#include "ui_virtualkeyboard.h"

#include "core/global.h"
#include "widget/virtualbutton.h"
#include "widget/widgetstyle.h"

namespace {

// Decimal attribute; missing or not a number reads as 0.
int number(const QDomElement &e, const QString &name)
{
    return e.attribute(name).toInt();
}

} // namespace

VirtualKeyboard::VirtualKeyboard(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VirtualKeyboard)
{
    qRegisterMetaType<Key>("Key");
    qRegisterMetaType<QList<VirKeyBtn>>("QList<VirKeyBtn>");
    ui->setupUi(this);
    resize(scaledSize(997, 340));
    ui->layout->setContentsMargins(scaledMargins(10, 0, 0, 0));
    ui->label->setFixedHeight(scaled(38));
    ui->frame->setFixedSize(scaledSize(822, 246));
    ui->frame->setStyleSheet(
        QStringLiteral("QFrame{background-color:rgb(15,15,15);border:1px solid rgb(204,204,204);border-radius:%1px;}")
            .arg(WidgetStyle::scaledNumber(7)));
    ui->label->setFont(WidgetStyle::uiFont(11));
}

VirtualKeyboard::~VirtualKeyboard()
{
    delete ui;
}

bool VirtualKeyboard::isModifier(int vkCode)
{
    return (vkCode >= 160 && vkCode <= 165) || vkCode == 91 || vkCode == 92;
}

void VirtualKeyboard::showEvent(QShowEvent *event)
{
    ensureKeys();
    QWidget::showEvent(event);
}

const QList<VirtualButton *> &VirtualKeyboard::buttons() const
{
    // The first call builds the buttons although the method is const. The reference is to the live
    // list, which initKeys() empties and refills.
    const_cast<VirtualKeyboard *>(this)->ensureKeys();
    return buttonList;
}

const QMap<int, VirKeyBtn> &VirtualKeyboard::keys() const
{
    const_cast<VirtualKeyboard *>(this)->ensureKeys();
    return vkMap;
}

void VirtualKeyboard::ensureKeys()
{
    if (keysBuilt)
        return;
    initKeys();
    // As if the buttons had been there when the mode was picked.
    if (modePicked)
        applyMode();
}

void VirtualKeyboard::initKeys()
{
    // Set here and not in ensureKeys(), so that a direct call of initKeys() also counts as the
    // first building.
    keysBuilt = true;
    vkMap.clear();
    // deleteLater() keeps the old buttons alive until control is back in the event loop, so a
    // rebuild started from a button's click does not destroy the sender under its own signal.
    for (VirtualButton *button : qAsConst(buttonList))
        button->deleteLater();
    buttonList.clear();
    comboList.clear();

    const QDomElement root = SettingsXml::rootElement(QStringLiteral(":/xml/virtual_keyboard.xml"));
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        VirKeyBtn key;
        key.index = number(e, QStringLiteral("index"));
        key.name = e.attribute(QStringLiteral("name"));
        key.vkCode = number(e, QStringLiteral("vkCode"));
        key.x = number(e, QStringLiteral("x"));
        key.y = number(e, QStringLiteral("y"));
        key.width = number(e, QStringLiteral("width"));
        key.height = number(e, QStringLiteral("height"));
        // A repeated index replaces the earlier record, so the last one in the resource wins.
        vkMap.insert(key.index, key);
    }

    const QFont font = WidgetStyle::uiFont(10);
    const QString radius = WidgetStyle::scaledNumber(3);
    const QString sheet =
        QStringLiteral("QPushButton{border:1px solid rgb(204,204,204);border-radius:%1px;"
                       "background-color:rgb(15,15,15);color:rgb(204,204,204);}"
                       "QPushButton:hover{border:1px solid rgb(255,90,50);border-radius:%1px;color:rgb(255,90,50);}"
                       "QPushButton:checked{border:1px solid rgb(255,90,50);border-radius:%1px;color:rgb(255,90,50);}")
            .arg(radius);
    // The map runs in ascending index, whatever the order in the resource; this gives buttonList
    // its order.
    for (const VirKeyBtn &key : qAsConst(vkMap)) {
        auto *button = new VirtualButton(ui->frame);
        button->setAccessibleName(QString::number(key.index));
        button->setGeometry(scaledRect(key.x, key.y, key.width, key.height));
        button->setKeyBtn(key);
        button->setText(key.name);
        button->setFont(font);
        // A click on a key leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(sheet);
        // Needed when built from showEvent(): children added to a parent already visible stay
        // hidden until shown.
        button->show();
        connect(button, SIGNAL(btnClicked(int,bool)), this, SLOT(onButtonClicked(int,bool)));
        buttonList.append(button);
    }
}

void VirtualKeyboard::setSingleKey(bool single)
{
    singleKey = single;
    // Before the buttons exist applyMode() has nothing to loop over; this flag makes ensureKeys()
    // apply the mode once they are built.
    modePicked = true;
    applyMode();
}

void VirtualKeyboard::applyMode()
{
    for (VirtualButton *button : qAsConst(buttonList))
        button->setCheckable(!singleKey && isModifier(button->keyBtn().vkCode));
}

void VirtualKeyboard::onButtonClicked(int index, bool checked)
{
    VirKeyBtn key = vkMap.value(index);
    // An unknown index counts as key code 0, which is no modifier.
    if (!vkMap.contains(index))
        key.vkCode = 0;

    if (singleKey) {
        emit keyClicked(keyTable.value(key.vkCode));
        return;
    }
    if (isModifier(key.vkCode)) {
        if (checked) {
            modifierHeld = true;
            comboList.append(key);
            // Ctrl, Shift, Alt completes at the third click with three keys. Ctrl, Shift and then
            // Ctrl again completes in the other branch with both: switching a modifier off does
            // not take it out of the list.
            if (comboList.size() > 2)
                completeCombination();
        } else {
            completeCombination();
        }
        return;
    }
    // In combination mode an ordinary key with no modifier before it is ignored.
    if (!modifierHeld)
        return;
    // At most two modifiers can be waiting here, so the list never grows beyond three.
    comboList.append(key);
    completeCombination();
}

void VirtualKeyboard::completeCombination()
{
    // The list type picks the combination overload of keyClicked(). It is sent before the clearing
    // below, which would empty it.
    emit keyClicked(QList<VirKeyBtn>(comboList));
    // setChecked() emits toggled() but not clicked(), so releasing the modifiers does not come
    // back into onButtonClicked().
    for (VirtualButton *button : qAsConst(buttonList)) {
        if (button->isChecked())
            button->setChecked(false);
    }
    comboList.clear();
    modifierHeld = false;
}
