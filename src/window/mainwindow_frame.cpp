// The window's own frame: resizing from the edges, moving by the title bar
// and the title bar's window buttons.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include <QIcon>
#include <QMouseEvent>
#include <QWindow>

WindowFrame::Hit MainWindow::hitTest(const QPoint &globalPos) const
{
    return WindowFrame::hitTest(globalPos - frameGeometry().topLeft(), size(), borderWidth, resizeEnabled);
}

// Events of the window itself, before any widget: a press on a resize band
// resizes (the widget under it never sees it) and the pointer over a band
// shows the matching cursor. A maximised window has no bands.
bool MainWindow::frameEvent(QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    WindowFrame::Hit hit = WindowFrame::Client;
    if (!isMaximized() && !isFullScreen())
        hit = hitTest(mouse->globalPos());
    const Qt::Edges edges = WindowFrame::edges(hit);

    if (event->type() == QEvent::MouseMove) {
        if (mouse->buttons() == Qt::NoButton && edges != hoverEdges) {
            hoverEdges = edges;
            if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
                setCursor(Qt::SizeFDiagCursor);
            else if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
                setCursor(Qt::SizeBDiagCursor);
            else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                setCursor(Qt::SizeHorCursor);
            else if (edges)
                setCursor(Qt::SizeVerCursor);
            else
                unsetCursor();
        }
        return false;
    }
    if (!edges || mouse->button() != Qt::LeftButton)
        return false;
    WindowFrame::startSystemResize(this, hit);
    return true;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->globalPos() - frameGeometry().topLeft();
        const QRect titleBar(ui->topLayout->mapTo(this, QPoint(0, 0)), ui->topLayout->size());
        // The window system moves the window where it can; otherwise the
        // moves below follow the pointer.
        if (titleBar.contains(point) && !WindowFrame::startSystemMove(this)) {
            dragging = true;
            dragPosition = event->globalPos();
        }
    }
    event->ignore();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        const QPoint g = event->globalPos();
        move(x() + g.x() - dragPosition.x(), y() + g.y() - dragPosition.y());
        dragPosition = g;
    }
    event->ignore();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    event->ignore();
}

void MainWindow::on_btnMin_clicked()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::on_btnMax_clicked()
{
    if (isMaximized()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        ui->btnMax->setIcon(QIcon(QStringLiteral(":/image/icon_max1.png")));
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
        ui->btnMax->setIcon(QIcon(QStringLiteral(":/image/icon_max2.png")));
    }
}

void MainWindow::on_btnClose_clicked()
{
    // Only put away: the program goes on.
    putAway();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWindowType() && watched == windowHandle())
        return frameEvent(event);
    if (event->type() == QEvent::Hide && capturePage && watched == capturePage.data())
        endCapture();
    return QMainWindow::eventFilter(watched, event);
}
