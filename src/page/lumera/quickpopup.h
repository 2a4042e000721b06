#pragma once
// The lighting editor's quick-selection pop-up: one column of zone-group boxes
// per device and an "Everything" box over all of them. It only reports ticks;
// the page turns them into zones. Created anew for each opening, it closes on a
// click outside and lives on until the page releases it.

#include <QList>
#include <QMap>
#include <QWidget>

#include "core/device.h"

namespace Ui {
class QuickPopUp;
}
class QuickItem;

class QuickPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit QuickPopUp(QWidget *parent = nullptr);
    ~QuickPopUp() override;

    // One column per device, three to a row, and the pop-up sized for them;
    // the rows are brought within that size (it grows only where they cannot
    // be). Once.
    void setDeviceList(const QList<Device> &devices);
    // Device name to the ticked group indexes; emits nothing.
    void setCheckedMap(const QMap<QString, QList<int>> &checked);

    const QList<QuickItem *> &items() const { return m_items; }

    // Style of every box of the pop-up, at the current scale.
    static QString checkBoxStyle();

    // How long after hiding mShow(false) arrives; tests shorten it.
    int hideDelayMs = 500;

signals:
    void device_selected(QString deviceName, int index, bool selected);
    void all_selected(bool selected);
    void mShow(bool isShow);

public slots:
    void itemChecked(QString deviceName, int index, bool checked);

private slots:
    void on_checkBox_clicked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateEverythingBox();
    // Brings the rows within the pop-up's size (see setDeviceList).
    void fitRows();
    // The height the texts of the title, the Everything box and the columns need.
    int rowsHeight() const;
    void setRowLook(int spacing, float fontSize);

    Ui::QuickPopUp *ui;
    QList<QuickItem *> m_items;
};
