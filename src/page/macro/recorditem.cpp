/*
 * Draws one recorded macro event as a row of icons and text and switches it between its looks.
 * setEvent must come first: it stores the row number and a copy of the event, and the later calls
 * rebuild their part from these two. setSelected then chooses background, text colour and icon
 * set, while setLanguage renews just the text that depends on the language. Nothing here changes
 * the event itself, so an edited or moved event needs a new setEvent call.
 */
#include "page/macro/recorditem.h"

#include "ui_recorditem.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

namespace {

const QString GreyLabel = QStringLiteral("QLabel{color:rgb(204,204,204);}");

// The set number ends the file name: icon("icon_time", 2) loads :/image/icon_time2.png.
QPixmap icon(const char *name, int set)
{
    return QPixmap(QStringLiteral(":/image/%1%2.png").arg(QLatin1String(name)).arg(set));
}

// Only the three buttons have a shown name; anything else shows none.
QString mouseName(const QString &name)
{
    if (name == QLatin1String("Left"))
        return languageText(QStringLiteral("mouse1_1"));
    if (name == QLatin1String("Middle"))
        return languageText(QStringLiteral("mouse2_1"));
    if (name == QLatin1String("Right"))
        return languageText(QStringLiteral("mouse3_1"));
    return QString();
}

} // namespace

// Sizes and fonts are worked out here once, at the scale of that moment. No other method sets them
// again, so a row that exists when the scale changes keeps its old measures until it is made anew.
RecordItem::RecordItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RecordItem)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    ui->layout->setContentsMargins(scaledMargins(0, 4, 0, 3));
    ui->itemLayout->setContentsMargins(scaledMargins(5, 0, 5, 0));
    ui->delayLayout->setSpacing(int(17 * scaleFactor));
    ui->labIconDelay->setFixedSize(scaledSize(11, 11));
    ui->labDelay->setFixedWidth(int(74 * scaleFactor));
    ui->labIconType->setFixedSize(scaledSize(17, 12));
    ui->keyLayout->setContentsMargins(scaledMargins(36, 0, 0, 0));
    ui->keyLayout->setSpacing(int(6 * scaleFactor));
    ui->labIconState->setFixedSize(scaledSize(10, 12));
    const QFont font = WidgetStyle::uiFont(12);
    ui->labDelay->setFont(font);
    ui->labKey->setFont(font);
}

// Frees just the struct of pointers; the labels and layouts are children of this widget and go
// with it.
RecordItem::~RecordItem()
{
    delete ui;
}

// Even rows are filled and odd ones transparent, which gives the list its stripes. A row not yet
// set has number -1, and -1 % 2 is -1 in C++, so it counts as odd. The #itemLayout selector keeps
// the border and padding off the labels inside.
QString RecordItem::parityLook() const
{
    if (row % 2 == 0)
        return QStringLiteral("QWidget#itemLayout{background-color:rgb(26,26,26);border:2px solid rgb(26,26,26);"
                              "border-radius:5px;padding:2px 5px;}");
    return QStringLiteral("QWidget#itemLayout{background:transparent;}");
}

// Fills in the plain icons and the texts but no label colours; those come from setSelected. An
// event of any other type leaves the type icon, the state icon and the name as they were.
void RecordItem::setEvent(int row, const MacroEvent &event)
{
    this->row = row;
    this->event = event;
    ui->itemLayout->setStyleSheet(parityLook());
    ui->labDelay->setText(QStringLiteral("%1 ms").arg(event.delay));
    if (event.type == QLatin1String("key")) {
        ui->labIconType->setPixmap(icon("icon_key_event", 1));
        ui->labIconState->setPixmap(icon(event.state == QLatin1String("down") ? "icon_key_down" : "icon_key_up", 1));
        ui->labKey->setText(event.name);
    } else if (event.type == QLatin1String("mouse")) {
        ui->labIconType->setPixmap(icon("icon_mouse_event", 1));
        // A state that is neither press nor release falls to the press icon here, but to the
        // release icon for keys above. showIcons keeps the same two defaults for the plain look.
        ui->labIconState->setPixmap(icon(event.state == QLatin1String("up") ? "icon_key_up" : "icon_key_down", 1));
        ui->labKey->setText(mouseName(event.name));
    }
}

// The icons of one set (1 plain, 2 current). A mouse event of an unknown
// state shows the press icon in the plain look and none when highlighted;
// an event of unknown type shows the key icons plainly, none highlighted.
void RecordItem::showIcons(int set, bool highlighted)
{
    ui->labIconDelay->setPixmap(icon("icon_time", set));
    const bool down = event.state == QLatin1String("down");
    const bool up = event.state == QLatin1String("up");
    if (event.type == QLatin1String("key")) {
        ui->labIconType->setPixmap(icon("icon_key_event", set));
        ui->labIconState->setPixmap(icon(down ? "icon_key_down" : "icon_key_up", set));
    } else if (event.type == QLatin1String("mouse")) {
        ui->labIconType->setPixmap(icon("icon_mouse_event", set));
        if (up)
            ui->labIconState->setPixmap(icon("icon_key_up", set));
        else if (down || !highlighted)
            ui->labIconState->setPixmap(icon("icon_key_down", set));
        else
            ui->labIconState->clear();
    } else if (highlighted) {
        ui->labIconType->clear();
        ui->labIconState->clear();
    } else {
        ui->labIconType->setPixmap(icon("icon_key_event", set));
        ui->labIconState->setPixmap(icon("icon_key_down", set));
    }
}

// There are three looks: current (orange text, icon set 2), partner (the same grey field, but grey
// text and icon set 1) and plain. When selected is false, current has no effect, so clearing a row
// needs no care about its earlier role.
void RecordItem::setSelected(bool current, bool selected)
{
    if (selected) {
        ui->itemLayout->setStyleSheet(
            QStringLiteral("QWidget#itemLayout{background-color:rgb(77,77,77);border:2px solid rgb(77,77,77);"
                           "border-radius:5px;padding:2px 5px;}"));
        const QString text = current ? QStringLiteral("QLabel{color:rgb(255,90,50);}") : GreyLabel;
        ui->labDelay->setStyleSheet(text);
        ui->labKey->setStyleSheet(text);
        showIcons(current ? 2 : 1, true);
    } else {
        // The stripe is worked out from the row number again, since the highlight has replaced the
        // sheet that held it.
        ui->itemLayout->setStyleSheet(parityLook());
        ui->labDelay->setStyleSheet(GreyLabel);
        ui->labKey->setStyleSheet(GreyLabel);
        showIcons(1, false);
    }
}

void RecordItem::setLanguage()
{
    // Key names are shown as recorded and the delay's unit is fixed, so mouse names are the one
    // text to translate again.
    if (event.type == QLatin1String("mouse"))
        ui->labKey->setText(mouseName(event.name));
}
