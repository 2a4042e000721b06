#pragma once
// A device page's lighting tab on one simulated device, for the page tests:
// the device plugged with one stored profile, its page and its manager; and
// the benches a table test's rows share. Header only: it needs the simulated
// devices, which only the test programs link.

#include <QPushButton>
#include <QtTest>

#include <map>
#include <memory>

#include "core/device.h"
#include "core/global.h"
#include "core/settingsxml.h"
#include "widget/colour/palette.h"

#include "devicepagetest.h"
#include "simhid.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"

namespace QuorTest {

template <class Page, class Manager>
struct PageBench
{
    SimHid::DevicePtr sim;
    Device device;
    std::unique_ptr<Page> page;
    Manager *manager = nullptr;

    template <class T = QPushButton>
    T *w(const char *name) const
    {
        return part<T>(page.get(), name);
    }

    QStringList settled() { return settledReports(*manager, sim); }

    // The palette's OK on the open gradient editor, given `stops`, while no
    // file can be written; what the page's message boxes then say.
    QStringList gradientOkUnwritable(const QList<RibbonItem> &stops)
    {
        auto *palette = w<Palette>("palette1");
        emit palette->ribbonChanged(stops);
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        emit palette->btnOk_clicked();
        SettingsXml::beforeCommit = nullptr;
        return messageBoxTexts(page.get());
    }

protected:
    // Plugs `sim` as a device of that kind and model, titled by its product id.
    void plug(const SimHid::DevicePtr &simulated, int type, int model, int width, int height)
    {
        sim = simulated;
        device = titledDevice(sim, type, model, width, height);
    }

    // Stores `config` as the device's one profile and hands the device to a new page.
    void open(const DeviceConfig &config)
    {
        Device stored = device;
        stored.index = config.index;
        stored.configs = {config};
        if (!SettingsXml::writeDeviceProfile(stored, dataPath + QStringLiteral("/xml")))
            qFatal("profile not written");
        page = std::make_unique<Page>();
        QList<Device> devices{device};
        page->setDeviceList(devices);
        manager = page->managers().first();
    }

    void showLighting()
    {
        page->setCurrentDevice(device.name);
        page->setCurrentTab(QStringLiteral("light"));
    }
};

// One bench per model class, shared by the rows of the table test
// `function`: each row only reloads its profile. Any other test starts
// from nothing.
template <class Bench>
class SharedBenches
{
public:
    explicit SharedBenches(const char *function)
        : m_function(function)
    {
    }

    // Before each test: a row goes on with the benches of the rows before it.
    void beforeTest()
    {
        if (sharingRows() && !m_benches.empty())
            return;
        drop();
        freshManagerState();
    }

    void afterTest()
    {
        if (!sharingRows())
            endManagerTest();
    }

    std::unique_ptr<Bench> &operator[](int model) { return m_benches[model]; }

    void drop()
    {
        if (m_benches.empty())
            return;
        m_benches.clear();
        endManagerTest();
    }

private:
    bool sharingRows() const { return QTest::currentTestFunction() == QLatin1String(m_function); }

    const char *m_function;
    std::map<int, std::unique_ptr<Bench>> m_benches;
};

} // namespace QuorTest
