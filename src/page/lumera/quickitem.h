#pragma once
// One device's column in the quick-selection pop-up: a box per zone group the
// device's kind and model offer. Reports ticks by device name and group index
// (0 all, 1 to 6 key sets, 7 scroll wheel, 8 logo, 9 light edge).

#include <QList>
#include <QWidget>

#include "core/device.h"

namespace Ui {
class QuickItem;
}
class QCheckBox;

class QuickItem : public QWidget
{
    Q_OBJECT

public:
    explicit QuickItem(QWidget *parent = nullptr);
    ~QuickItem() override;

    void setDevice(const Device &device);
    // Ticks the boxes of the listed indexes (0 to 9; others are ignored).
    void setCheckedList(const QList<int> &indexes);
    // Every box the device shows is ticked, All aside; never for a headset.
    bool isAllChecked() const;
    // All ten boxes, hidden ones included.
    void setAllChecked(bool checked);
    void updateAllBox();
    QString deviceName() const;

    // The boxes by group index.
    const QList<QCheckBox *> &boxes() const { return m_boxes; }

    // Gap between the rows and the font of the name and the boxes.
    void setRowLook(int spacing, const QFont &font);
    // The height the heading bar, the name and the shown boxes need.
    int rowsHeight() const;

signals:
    void itemChecked(QString deviceName, int index, bool checked);

private slots:
    void on_checkBox1_clicked(bool checked);
    void on_checkBox2_clicked(bool checked);
    void on_checkBox3_clicked(bool checked);
    void on_checkBox4_clicked(bool checked);
    void on_checkBox5_clicked(bool checked);
    void on_checkBox6_clicked(bool checked);
    void on_checkBox7_clicked(bool checked);
    void on_checkBox8_clicked(bool checked);
    void on_checkBox9_clicked(bool checked);
    void on_checkBox10_clicked(bool checked);

private:
    // A box other than All or Alphabets changed.
    void boxClicked(int index, bool checked);
    bool allTicked(const QList<int> &indexes) const;

    Ui::QuickItem *ui;
    Device m_device;
    QList<QCheckBox *> m_boxes;
};
