// The yardstick of the start-up benchmark: the smallest Qt Widgets program
// that puts a window on screen, a main window holding one label, at the size
// the application's window opens at.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Minimal window")));
    window.resize(1280, 693);
    window.show();
    return app.exec();
}
