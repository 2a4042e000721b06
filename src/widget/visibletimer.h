#pragma once
// Runs an animation's timer only while its widget is on screen: started when
// the widget is shown, stopped when it is hidden, also when its page is left
// or its window is hidden in the tray or minimised. A program idle in the
// tray is not woken for what nobody sees.

#include <QObject>

class QTimer;
class QWidget;

class VisibleTimer : public QObject
{
public:
    // The timer keeps its interval and belongs to the caller; this watcher
    // goes with it. A widget already on screen starts the timer at once.
    VisibleTimer(QTimer *timer, QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_timer;
};
