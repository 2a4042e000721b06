#pragma once
// Drop-down menu of profile operations under a device page's profile edit
// button. A left press on an entry reports its type and the menu goes away;
// it also goes away, reporting nothing, when it closes (a click outside or
// Escape).

#include <QWidget>

namespace Ui {
class ConfigMenuPopUp;
}
class QLabel;

class ConfigMenuPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigMenuPopUp(QWidget *parent = nullptr);
    ~ConfigMenuPopUp() override;

    // "zdy" (customisation tab) shows every entry, "light" (lighting tab)
    // leaves out the reset; any other text changes nothing.
    void setType(const QString &type);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // "create", "rename", "delete", "import", "export" or "reset".
    void itemClicked(QString type);

private:
    struct Entry {
        QLabel *label;
        QString captionKey;
        QString type;
    };

    Ui::ConfigMenuPopUp *ui;
    QList<Entry> m_entries;
};
