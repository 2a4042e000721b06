#include "widget/popup/filedialog.h"

#include <QFileDialog>

std::function<QString(FileDialog::Kind, const QString &, const QString &)> FileDialog::answer;

QString FileDialog::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (answer)
        return answer(Open, caption, filter);
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString FileDialog::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (answer)
        return answer(Save, caption, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}
