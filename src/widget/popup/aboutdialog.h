#pragma once
// The about box: a dark veil over the main window with a panel of three tabs
// (about, application update, start options) and a close button. Made anew
// for every opening; whichever way it closes, no update stays on offer.

#include <QDialog>
#include <QHash>
#include <QString>

class QPushButton;

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    void setVersionInfo(QHash<QString, QString> info);
    // 0 about, 1 update, 2 start options; anything else changes nothing.
    void setCurrentPage(int page);

    QHash<QString, QString> versionInfo() const;
    int currentPage() const;

signals:
    // The update has been handed to the installer: the program is to end.
    void closeApp();

public slots:
    void on_btnAbout_clicked();
    void on_btnUpdate_clicked();
    void on_btnStart_clicked();
    void on_btnClose_clicked();
    void on_pageUpdate_closeApp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    void select(QPushButton *button, QWidget *page);

    Ui::AboutDialog *ui;
};
