#include "core/global.h"
#include "mainwindow.h"
#include "core/product.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(Product::OrganizationName);
    QCoreApplication::setApplicationName(Product::ApplicationName);
    QCoreApplication::setApplicationVersion(Product::version());

    dataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataPath);

    MainWindow window;
    window.show();
    return app.exec();
}
