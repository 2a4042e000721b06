#include "page/lumera/lumerabutton.h"

LumeraButton::LumeraButton(QWidget *parent)
    : QPushButton(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LumeraButton"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));
    connect(this, SIGNAL(clicked()), this, SLOT(this_clicked()));
    // A canvas holds a hundred of these under dots that change 25 times a
    // second; an idle one would get a paint event for each change beneath it.
    connect(this, &QAbstractButton::toggled, this, &LumeraButton::followState);
    connect(this, &QAbstractButton::pressed, this, &LumeraButton::followState);
    connect(this, &QAbstractButton::released, this, &LumeraButton::followState);
    followState();
}

bool LumeraButton::showsAnything() const
{
    return isChecked() || isDown() || underMouse() || hasFocus();
}

void LumeraButton::followState()
{
    const bool shows = showsAnything();
    if (shows == updatesEnabled())
        return;
    if (!shows && parentWidget())
        parentWidget()->update(geometry());
    // Turned on, it repaints itself.
    setUpdatesEnabled(shows);
}

void LumeraButton::this_clicked()
{
    emit btn_clicked(m_key.index);
}

void LumeraButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    followState();
    if (!isChecked())
        emit btn_hover(m_key.index);
}

void LumeraButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    followState();
    if (isChecked())
        emit btn_leave(m_key.index);
}

void LumeraButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    followState();
}

void LumeraButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    followState();
}

void LumeraButton::paintEvent(QPaintEvent *event)
{
    // A flat button with a transparent background shows nothing until it is
    // hovered, pressed, checked or focused; a canvas holds a hundred of them
    // and repaints under every colour frame, so the style is not asked.
    if (isChecked() || isDown() || underMouse() || hasFocus())
        QPushButton::paintEvent(event);
}
