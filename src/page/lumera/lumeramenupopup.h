#pragma once
// Drop-down menu of light-mode operations under the lighting editor's tool
// button. A left press on an entry reports its type and the menu goes away;
// it is freed however it closes (a click outside or Escape included).

#include <QWidget>

namespace Ui {
class LumeraMenuPopUp;
}
class QLabel;

class LumeraMenuPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit LumeraMenuPopUp(QWidget *parent = nullptr);
    ~LumeraMenuPopUp() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // "create", "rename", "import", "export", "copy" or "delete", in any language.
    void itemClicked(QString type);

private:
    struct Entry {
        QLabel *label;
        QString type;   // also the caption's language key
    };

    Ui::LumeraMenuPopUp *ui;
    QList<Entry> m_entries;
};
