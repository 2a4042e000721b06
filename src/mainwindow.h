#pragma once
// The application's single top-level window. Its members are grouped by
// area; the implementation is split into one source file per area
// (mainwindow.cpp and mainwindow_*.cpp).

#include <QMainWindow>

#include "core/device.h"

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // ================================================================
    // Construction, timers, tray icon and shutdown (mainwindow.cpp)
    // ================================================================



    // ================================================================
    // HID handle map, device opening, arrival queries (mainwindow_hid.cpp)
    // ================================================================
public:
    // Open a product's handles into handleMap and set its opened flag.
    void openDevice(Device &device);
    void openDongle(Dongle *dongle);
    void openDeviceInterface(Device &device);
    QString vidFromPath(const QString &path) const;
    QString pidFromPath(const QString &path) const;
    // Ask a just-opened product what it is and what firmware it runs.
    bool readDongleVersion(Dongle *dongle);
    bool readDeviceInfo(Device &device);
    void GetDeviceData(const QString &key, QString &pid, int &firmwareKind, int &edition2, int &layoutVariant);


    // ================================================================
    // Device catalogue, hot-plug, power events, pairing (mainwindow_devices.cpp)
    // ================================================================



    // ================================================================
    // Driver check, bootloader handle, firmware offers, relays (mainwindow_firmware.cpp)
    // ================================================================



    // ================================================================
    // Frame, form, input hooks, window messages (mainwindow_frame.cpp, mainwindow_input.cpp)
    // ================================================================



    // ================================================================
    // Page navigation and page relays (mainwindow_navigation.cpp)
    // ================================================================



    // ================================================================
    // Language and UI scale (mainwindow_language.cpp)
    // ================================================================



    // ================================================================
    // Default gradient table (mainwindow_ribbon.cpp)
    // ================================================================



};
