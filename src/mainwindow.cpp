/*
 * Sets the window's title and its starting size on construction.
 */
#include "mainwindow.h"

#include "core/product.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(Product::AppTitle);
    resize(1280, 693);
}

MainWindow::~MainWindow() = default;
