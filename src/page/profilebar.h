#pragma once
// The profile bar the keyboard and headset pages share: the profile box, the
// rename row in its place, and the menu of profile actions under the edit
// button. The page hands its own widgets in and keeps what differs (what a
// reload shows, what a reset puts back).

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/device.h"
#include "core/keyrecords.h"

class DeviceManager;

namespace ProfileBar {

struct Widgets
{
    QWidget *page = nullptr;
    QPushButton *editButton = nullptr;  // btnConfigEdit, the menu's anchor
    QComboBox *box = nullptr;           // configBox
    QWidget *renameRow = nullptr;       // rtEditLayout
    QLineEdit *nameEdit = nullptr;      // lineEdit
};

// The bar of a page whose form names its widgets as above.
template<class Form>
Widgets widgetsOf(QWidget *page, Form *ui)
{
    return Widgets{page, ui->btnConfigEdit, ui->configBox, ui->rtEditLayout, ui->lineEdit};
}

// Where the menu opens, in global coordinates: right under the edit button,
// wherever the left panels have pushed the bar.
QPoint menuPoint(const Widgets &w);

// A new menu for that tab at menuPoint; its choice goes to `onChoice`. The
// rename at once, so the name field takes the focus back from the menu; the
// other choices once the menu is gone, as they may run a modal file chooser.
template<class Receiver, class Slot>
void openMenu(const Widgets &w, const QString &tab, Receiver *receiver, Slot onChoice);

// The box refilled with the profiles' names, in list order.
void fillNames(QComboBox *box, const Device &device);
// fillNames, and the row of the profile whose number is the device's current
// one (0 when none has it) selected. Returns that row.
int fillBox(QComboBox *box, const Device &device);

// The rename row in place of the box, with the name to edit and the focus.
void startRename(const Widgets &w, const QString &name);
// The box back in place of the rename row.
void endRename(const Widgets &w);

// The name typed in the rename row given to the current profile of the
// page's `current` manager (an empty one is ignored), `refill` run once that
// profile is current again, and the box back in place. The save may wait:
// nothing is refilled when the manager left or another became current.
template<class Manager, class Refill>
void commitRename(const Widgets &w, Manager *&current, Refill refill)
{
    const QString name = w.nameEdit->text();
    if (!name.isEmpty() && current) {
        Manager *const manager = current;
        const typename Manager::WaitGuard guard(manager);
        manager->renameConfig(name);
        if (guard.stillServes() && manager == current && manager->takeCurrentProfile())
            refill();
    }
    endRename(w);
}

// What a page does after a menu choice the manager carried out.
enum class After {
    Nothing,
    Rename,   // the page starts the rename
    Reload,   // the page reloads its current device and tab
    Reset     // the page reloads what a reset changed
};

// Carries a menu choice out on the current manager: "create" with the
// gradient shown, "delete" the profile at `position`, "import" and "export"
// through the file choosers (parent `page`), "reset". The manager may go, or
// (when `stillCurrent` is given and says no) stop being the page's current
// one, while a chooser is open: then nothing is done.
After runChoice(QWidget *page, DeviceManager *manager, const QString &type,
                const QList<RibbonItem> &gradient, int position,
                const std::function<bool(DeviceManager *)> &stillCurrent = {});

} // namespace ProfileBar

#include "widget/popup/configmenupopup.h"

#include <QTimer>

template<class Receiver, class Slot>
void ProfileBar::openMenu(const Widgets &w, const QString &tab, Receiver *receiver, Slot onChoice)
{
    auto *menu = new ConfigMenuPopUp(w.page);
    menu->setType(tab);
    menu->move(menuPoint(w));
    menu->show();
    QObject::connect(menu, &ConfigMenuPopUp::itemClicked, receiver, [receiver, onChoice](const QString &type) {
        if (type == QLatin1String("rename"))
            (receiver->*onChoice)(type);
        else
            QTimer::singleShot(0, receiver, [receiver, onChoice, type] { (receiver->*onChoice)(type); });
    });
}
