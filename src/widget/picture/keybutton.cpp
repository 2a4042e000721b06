#include "widget/picture/keybutton.h"
#include "ui_keybutton.h"

#include "core/device.h"
#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

#include <QEvent>

namespace {
constexpr int EnterVkCode = 13;
} // namespace

KeyButton::KeyButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::KeyButton)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    // Hover must arrive whatever sheet the picture sets (the pictures rely on it).
    setAttribute(Qt::WA_Hover);
    // A sheet of only "background:transparent" leaves the native bevel, which
    // paints the key opaque over the photograph; flat draws none.
    setFlat(true);
    installEventFilter(this);
    ui->label->setFixedSize(scaledSize(6, 6));
    ui->label->hide();
    ui->widget3->hide();
    connect(this, &QAbstractButton::clicked, this, &KeyButton::onClicked);
}

KeyButton::~KeyButton()
{
    delete ui;
}

bool KeyButton::isLShapedEnter() const
{
    return m_keyBtn.vkCode == EnterVkCode && (m_layoutVariant == LayoutUk || m_layoutVariant == LayoutDe);
}

void KeyButton::setKeyBtn(const KeyBtn &keyBtn, int layoutVariant)
{
    m_keyBtn = keyBtn;
    m_layoutVariant = layoutVariant;
    if (isLShapedEnter()) {
        // Global scale only: the mask these lines complete ignores the picture's zoom.
        ui->widget1->setFixedSize(scaledSize(6, 26));
        ui->widget3->setFixedSize(scaledSize(keyBtn.width - 6, keyBtn.height - 26 + 1.5f));
        ui->widget3->show();
    } else {
        ui->widget3->hide();
    }
}

void KeyButton::clearState()
{
    setInnerLines(false);
    setChecked(false);
    clearMask();
    ui->widget1->setMinimumSize(0, 0);
    ui->widget1->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ui->label->setFixedSize(scaledSize(6, 6));
    setEdited(false);
    m_color = QColor();
    showColor(false);
}

void KeyButton::setEdited(bool edited)
{
    m_edited = edited;
    ui->label->setVisible(edited);
}

void KeyButton::showEdited(bool show)
{
    ui->label->setVisible(show && m_edited);
}

void KeyButton::setColor(const QColor &color)
{
    m_color = color;
}

void KeyButton::showColor(bool show)
{
    const QString sheet = show ? QStringLiteral("QWidget#layout{background-color:rgba(%1,%2,%3,100);}")
                                     .arg(m_color.red())
                                     .arg(m_color.green())
                                     .arg(m_color.blue())
                               : QStringLiteral("QWidget#layout{background:transparent;}");
    // Re-setting an identical sheet re-polishes the whole button; a click on a
    // full keyboard touches every key.
    if (ui->layout->styleSheet() != sheet)
        ui->layout->setStyleSheet(sheet);
}

void KeyButton::setInnerLines(bool on)
{
    // Elsewhere widget1 has no width and widget3 is hidden: the lines could not
    // show, and setting sheets on every key of a click costs time.
    if (!isLShapedEnter())
        return;
    const QString width = WidgetStyle::scaledNumber(1.5f);
    const QString first = on ? QStringLiteral("QWidget#widget1{border-bottom:%1px solid rgb(255,90,50);}").arg(width)
                             : QStringLiteral("QWidget#widget1{border:none;}");
    const QString third = on ? QStringLiteral("QWidget#widget3{border-left:%1px solid rgb(255,90,50);}").arg(width)
                             : QStringLiteral("QWidget#widget3{border:none;}");
    if (ui->widget1->styleSheet() != first)
        ui->widget1->setStyleSheet(first);
    if (ui->widget3->styleSheet() != third)
        ui->widget3->setStyleSheet(third);
}

void KeyButton::onClicked(bool checked)
{
    setInnerLines(checked);
    emit clicked(checked, m_keyBtn);
}

bool KeyButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && isLShapedEnter()) {
        if (event->type() == QEvent::HoverEnter)
            setInnerLines(true);
        else if (event->type() == QEvent::HoverLeave && !isChecked())
            setInnerLines(false);
    }
    return QPushButton::eventFilter(watched, event);
}
