#pragma once
// The start-options tab: start at log-on, and then start hidden in the tray.
// Both live only in the autostart entry; each click writes it at once.

#include <QString>
#include <QWidget>

namespace Ui {
class PageStart;
}

class PageStart : public QWidget
{
    Q_OBJECT

public:
    explicit PageStart(QWidget *parent = nullptr);
    ~PageStart() override;

    // Shows what the autostart entry holds.
    void readAutoLaunch();

    // The program the entry starts.
    QString programPath;

public slots:
    void on_checkBox1_clicked(bool checked);
    void on_checkBox2_clicked(bool checked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLine(bool on);
    void fitMargins();

    Ui::PageStart *ui;
};
