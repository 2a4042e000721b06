#pragma once
// What the keyboard-page benchmarks set up alike: an offscreen application
// with a throw-away data folder, a simulated model keyboard opened as a
// device record, and its layout file. Header only; the benchmarks link the
// simulated devices in place of hidapi.

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"

#include "simhid.h"
#include "simmodels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace BenchKeyboard {

inline void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The application and data folder of one benchmark run; the simulated
// devices and handles go with it.
struct Session
{
    int argc = 1;
    char name[6] = "bench";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    QTemporaryDir data;
    std::unique_ptr<SettingsXml> settings;   // the key tables

    Session()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(discardMessages);
        dataPath = data.path();
        settings = std::make_unique<SettingsXml>();
    }

    ~Session()
    {
        SimHid::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        handleMap.clear();
    }
};

// A plugged and opened record of the simulated device, of that kind and model.
inline Device pluggedDevice(const SimHid::DevicePtr &sim, int type, int model)
{
    SimHid::plug(sim);
    Device d;
    d.name = QStringLiteral("dev-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
    d.type = type;
    d.model = model;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    HidLink::openDevice(d);
    d.opened = true;
    return d;
}

// A plugged and opened simulated keyboard of that model, 940 × 220.
inline Device keyboard(int model, bool hasFn = false)
{
    Device d = pluggedDevice(SimHid::keyboard(0x0140), DeviceType::Keyboard, model);
    d.name = QStringLiteral("bench-keyboard");
    d.title = QStringLiteral("BENCH");
    d.hasFn = hasFn;
    d.width = 940;
    d.height = 220;
    return d;
}

// Key `i` of a 22-wide grid of 40-pixel keys, with extra attributes.
inline QString gridKey(int i, const QString &attributes = QString())
{
    return QStringLiteral("<key index='%1' %2x='%3' y='%4' width='40' height='40'/>")
        .arg(i)
        .arg(attributes.isEmpty() ? QString() : attributes + QLatin1Char(' '))
        .arg((i % 22) * 42)
        .arg((i / 22) * 42);
}

// Writes the device's layout file as the catalogue ships it.
inline void writeLayout(const Device &d, const QString &children)
{
    const QString path = DeviceLayout::filePath(d);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("<layout>%1</layout>").arg(children).toUtf8().toBase64());
}

} // namespace BenchKeyboard
