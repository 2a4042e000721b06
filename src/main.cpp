#include "core/global.h"
#include "core/product.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(Product::OrganizationName);
    QCoreApplication::setApplicationName(Product::ApplicationName);
    QCoreApplication::setApplicationVersion(Product::version());

    dataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataPath);

    QWidget window;
    window.setWindowTitle(Product::AppTitle);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
