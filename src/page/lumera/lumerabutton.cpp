#include "page/lumera/lumerabutton.h"

LumeraButton::LumeraButton(QWidget *parent)
    : QPushButton(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LumeraButton"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));
    connect(this, SIGNAL(clicked()), this, SLOT(this_clicked()));
}

void LumeraButton::this_clicked()
{
    emit btn_clicked(m_key.index);
}

void LumeraButton::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (!isChecked())
        emit btn_hover(m_key.index);
}

void LumeraButton::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (isChecked())
        emit btn_leave(m_key.index);
}

void LumeraButton::paintEvent(QPaintEvent *event)
{
    // A flat button with a transparent background shows nothing until it is
    // hovered, pressed, checked or focused; a canvas holds a hundred of them
    // and repaints under every colour frame, so the style is not asked.
    if (isChecked() || isDown() || underMouse() || hasFocus())
        QPushButton::paintEvent(event);
}
