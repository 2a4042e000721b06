#pragma once
// One on-board memory slot of the on-board pop-up: a coloured marker, the
// slot's name and a drop-down of the device's profiles, "nothing" first.
// It only reports the user's choice; the page decides what to do with it.

#include <QList>
#include <QWidget>

#include "core/deviceconfig.h"

namespace Ui {
class OnboardItem;
}

class OnboardItem : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardItem(QWidget *parent = nullptr);
    ~OnboardItem() override;

    void setTitle(const QString &title, const QColor &color);
    // Lists the profiles after "nothing" and selects the last one numbered
    // `current`, or "nothing" when none is.
    void setConfigs(const QList<DeviceConfig> &profiles, int current);

    // Entry i + 1 of the drop-down is profile i.
    QList<DeviceConfig> slotProfiles;

signals:
    // The chosen profile's number, 0 for "nothing".
    void indexChanged(int index);

private slots:
    void on_comboBox_activated(int index);

private:
    Ui::OnboardItem *ui;
};
