/*
 * Builds a plain QDialog on the given parent, adding nothing.
 */
#include "widget/aboutdialog.h"

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
}
