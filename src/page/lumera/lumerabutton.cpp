#include "page/lumera/lumerabutton.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    if (!shows)
        m_drawn = QPixmap();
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

LumeraButton::Look LumeraButton::currentLook() const
{
    Look look;
    look.size = size();
    look.pixelRatio = devicePixelRatioF();
    look.state = (isChecked() ? 1 : 0) | (isDown() ? 2 : 0) | (underMouse() ? 4 : 0) | (hasFocus() ? 8 : 0)
                 | (isEnabled() ? 16 : 0) | (isActiveWindow() ? 32 : 0);
    return look;
}

void LumeraButton::paintEvent(QPaintEvent *)
{
    // A flat button with a transparent background shows nothing until it is
    // hovered, pressed, checked or focused; a canvas holds a hundred of them
    // and repaints under every colour frame, so the style is not asked.
    if (!showsAnything())
        return;
    const Look look = currentLook();
    if (m_drawn.isNull() || !(look == m_drawnLook)) {
        // What the button's own paint event draws, onto a clear pixmap: the
        // style sheet's rules are looked up once per look, not per frame.
        // (Its antialiased edges may round one step apart from drawing live.)
        QPixmap drawn(look.size * look.pixelRatio);
        drawn.setDevicePixelRatio(look.pixelRatio);
        drawn.fill(Qt::transparent);
        QStylePainter painter;
        painter.begin(&drawn, this);
        // As a painter on the button itself starts.
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setFont(font());
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.end();
        m_drawn = drawn;
        m_drawnLook = look;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}

void LumeraButton::changeEvent(QEvent *event)
{
    // A new style sheet, palette or font draws differently.
    m_drawn = QPixmap();
    QPushButton::changeEvent(event);
}
