/*
 * Watches the widget through an event filter and switches the timer to match; as the timer's child
 * it is deleted with it.
 */
#include "widget/visibletimer.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

VisibleTimer::VisibleTimer(QTimer *timer, QWidget *widget)
    : QObject(timer)
    , m_timer(timer)
{
    widget->installEventFilter(this);
    if (widget->isVisible())
        timer->start();
    else
        timer->stop();
}

bool VisibleTimer::eventFilter(QObject *watched, QEvent *event)
{
    // Starting a running timer would begin its interval anew, hence the isActive() test.
    if (event->type() == QEvent::Show && !m_timer->isActive())
        m_timer->start();
    else if (event->type() == QEvent::Hide)
        m_timer->stop();
    return QObject::eventFilter(watched, event);
}
