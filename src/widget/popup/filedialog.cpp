#include "widget/popup/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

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
    QString path;
    if (answer) {
        path = answer(Save, caption, filter);
    } else {
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setModal(true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog adds it before it asks about replacing a file, so the
        // question is about the file that will be written.
        dialog.setDefaultSuffix(filterExtension(filter));
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        path = dialog.selectedFiles().value(0);
    }
    // A desktop's own chooser may leave the name as typed.
    return path.isEmpty() ? path : withFilterExtension(path, filter);
}

QString FileDialog::filterExtension(const QString &filter)
{
    static const QRegularExpression single(QStringLiteral("^\\s*\\*\\.([A-Za-z0-9]+)\\s*$"));
    const QRegularExpressionMatch match = single.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString FileDialog::withFilterExtension(const QString &path, const QString &filter)
{
    const QString extension = filterExtension(filter);
    const QString name = QFileInfo(path).fileName();
    if (extension.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}
