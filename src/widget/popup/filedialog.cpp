#include "widget/popup/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

std::function<QString(FileDialog::Kind, const QString &, const QString &)> FileDialog::answer;

namespace {

// Runs the chooser and gives the chosen file, or nothing. The chooser lives
// on the heap: its parent may go while it runs (the window closing), and then
// takes the chooser with it.
QString chosenFile(QFileDialog *chooser)
{
    QPointer<QFileDialog> dialog(chooser);
    dialog->setModal(true);
    const int result = dialog->exec();
    if (!dialog)
        return QString();
    const QString path = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    return path;
}

} // namespace

QString FileDialog::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (answer)
        return answer(Open, caption, filter);
    return chosenFile(new QFileDialog(parent, caption, dir, filter));
}

QString FileDialog::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QString path;
    if (answer) {
        path = answer(Save, caption, filter);
    } else {
        auto *dialog = new QFileDialog(parent, caption, dir, filter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The dialog adds it before it asks about replacing a file, so the
        // question is about the file that will be written.
        dialog->setDefaultSuffix(filterExtension(filter));
        path = chosenFile(dialog);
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
