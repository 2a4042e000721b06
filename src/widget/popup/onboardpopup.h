#pragma once
// Frameless pop-up under a device page's profile bar that assigns the
// device's profiles to its on-board memory slots: four rows ("MR1" to "MR4")
// for the four-slot keyboard and model-10 devices, one row ("MR") otherwise.
// It reports choices only; the page passes them to its manager. Made for one
// showing: it is freed when it closes.

#include <QWidget>

#include "core/device.h"

namespace Ui {
class OnboardPopUp;
}

class OnboardPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardPopUp(QWidget *parent = nullptr);
    ~OnboardPopUp() override;

    void setDevice(const Device &device);

    // True for devices with four on-board slots.
    static bool hasFourSlots(const Device &device);

signals:
    // Slot `mr` (1 to 4) shall hold the profile numbered `index` (0: none).
    void mrIndexChanged(int mr, int index);

private slots:
    void on_widget1_indexChanged(int index);
    void on_widget2_indexChanged(int index);
    void on_widget3_indexChanged(int index);
    void on_widget4_indexChanged(int index);

private:
    void showSlots(bool four);

    Ui::OnboardPopUp *ui;
};
