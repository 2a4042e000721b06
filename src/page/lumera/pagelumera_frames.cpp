// The engine's colour frames onto the canvases and, cut into colour reports,
// onto the bus for the device pages; the devices' key presses back into the
// engine.

#include "page/lumera/pagelumera.h"

#include "core/colorframe.h"
#include "core/quorbroadcast.h"
#include "lumera/lumerathread.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"
#include "platform/wakeevent.h"
#include "ui_pagelumera.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>

// The device type selects the event under which the device pages receive the report. Other types,
// and a missing bus, drop it silently.
void PageLumera::postReport(const QString &devName, int deviceType, const unsigned char *report, int sendType,
                            bool pause)
{
    int event = 0;
    switch (deviceType) {
    case DeviceType::Keyboard: event = CUSTOM_EVENT_LUMERA_KEYBOARD; break;
    case DeviceType::Mouse: event = CUSTOM_EVENT_LUMERA_MOUSE; break;
    case DeviceType::Handset: event = CUSTOM_EVENT_LUMERA_HANDSET; break;
    default: return;
    }
    QuorBroadcast *bus = QuorBroadcast::instance();
    if (!bus)
        return;
    // The constructor copies ReportBytes bytes, so report must point to at least that many, and
    // the caller may reuse or free its buffer as soon as this returns.
    const QByteArray bytes(reinterpret_cast<const char *>(report), ColorFrame::ReportBytes);
    bus->broadcast(event, QVariantList{devName, bytes, sendType, pause});
}

void PageLumera::enterLumeraMode(const Device &device)
{
    qDebug().noquote() << "--------" << device.name << "进入Lumera模式~~~";
    const QByteArray report = ColorFrame::editorModeReport();
    postReport(device.name, device.type, reinterpret_cast<const unsigned char *>(report.constData()), 2, false);
}

// The map is taken by value because an empty one is filled in here. Reports go out first, then the
// canvases are painted, so a slow paint does not hold back the devices.
void PageLumera::onColorChanged(QMap<QString, QMap<int, QColor>> colorTotalMap)
{
    // A frame that paints nothing turns everything dark rather than leaving
    // the last colours on.
    if (colorTotalMap.isEmpty()) {
        const QColor black(0, 0, 0, 0);
        for (const Device &d : qAsConst(deviceList)) {
            QMap<int, QColor> &colours = colorTotalMap[d.name];
            for (const KeyBtn &key : d.keys)
                colours.insert(key.index, black);
        }
    }
    QVarLengthArray<std::pair<LumeraCanvas *, QRegion>, 8> changed;
    const auto take = [&](const auto &canvases, void (PageLumera::*send)(const QString &, const QMap<int, QColor> &)) {
        // A canvas whose device is absent from the frame keeps its colours and gets no report.
        for (LumeraCanvas *canvas : canvases) {
            const auto it = colorTotalMap.constFind(canvas->deviceName());
            if (it == colorTotalMap.constEnd())
                continue;
            // The canvas takes the new colours now and returns the region that changed; painting
            // waits until every report is queued.
            changed.append({canvas, canvas->takeColorMap(it.value())});
            (this->*send)(it.key(), it.value());
        }
    };
    {
        // The workers start on the frame once all of its reports are queued,
        // before the canvases are painted.
        const WakeBatch batch;
        take(keyboardCanvases, &PageLumera::sendKeyboardColors);
        take(mouseCanvases, &PageLumera::sendMouseColors);
        take(handsetCanvases, &PageLumera::sendHandsetColors);
    }
    // A hidden page stops here. Its devices have had their reports and its canvases hold the new
    // colours, so only the painting is saved.
    if (!ui->scrollContents->isVisible())
        return;
    // The window paints and shows every canvas's change in one pass, at
    // once: each canvas's immediate repaint is held back until the last is
    // marked, and no repaint request is posted to come back to, 25 times a
    // second.
    struct HoldRepaints : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
    } hold;
    QWidget *top = window();
    top->installEventFilter(&hold);
    bool any = false;
    for (const auto &each : changed) {
        if (each.second.isEmpty())
            continue;
        each.first->repaintDots(each.second);
        any = true;
    }
    // The filter has to be gone before the request below is sent, or it would swallow that one
    // too.
    top->removeEventFilter(&hold);
    if (any) {
        QEvent request(QEvent::UpdateRequest);
        // sendEvent delivers directly, so the window has handled the request before this method
        // returns and before the local event object dies.
        QCoreApplication::sendEvent(top, &request);
    }
}

void PageLumera::sendKeyboardColors(const QString &devName, const QMap<int, QColor> &colours)
{
    sendColors(devName, DeviceType::Keyboard, colours);
}

void PageLumera::sendMouseColors(const QString &devName, const QMap<int, QColor> &colours)
{
    sendColors(devName, DeviceType::Mouse, colours);
}

void PageLumera::sendHandsetColors(const QString &devName, const QMap<int, QColor> &colours)
{
    sendColors(devName, DeviceType::Handset, colours);
}

void PageLumera::sendColors(const QString &devName, int deviceType, const QMap<int, QColor> &colours)
{
    // The device must be known by name and have lumera switched on, and its type must match the
    // sender's; otherwise the colours are dropped.
    const auto d = std::find_if(deviceList.cbegin(), deviceList.cend(),
                                [&](const Device &x) { return x.name == devName && x.lumera != 0; });
    if (d == deviceList.cend() || d->type != deviceType)
        return;
    const ColorFrameLayout layout = ColorFrame::layoutFor(*d);
    if (!layout.isValid())
        return;
    unsigned char rgb[ColorFrame::MaxPacketBytes * 10];
    // A layout too large for the stack buffer is skipped whole rather than cut short, since
    // fillBuffer is not told the buffer's size.
    if (layout.bufferBytes() > int(sizeof rgb))
        return;
    ColorFrame::fillBuffer(layout, colours, rgb);
    // Each report pointer is used only inside the callback, where postReport copies the bytes.
    ColorFrame::cut(layout, rgb, [&](const unsigned char *report) { postReport(d->name, d->type, report, 2, false); });
}

void PageLumera::onKeyPressEvent(const QVariantList &data)
{
    // The values are expected in the order name, key index, state; a shorter list is ignored.
    if (data.size() < 3)
        return;
    onDeviceKeyStateChanged(data.at(0).toString(), data.at(1).toInt(), data.at(2).toInt());
}

// The device's type decides which engine call gets the press. Handsets match neither branch, so
// their presses have no effect here.
void PageLumera::onDeviceKeyStateChanged(QString devName, int index, int state)
{
    if (!engine)
        return;
    const auto d = std::find_if(deviceList.cbegin(), deviceList.cend(),
                                [&](const Device &x) { return x.name == devName; });
    if (d == deviceList.cend())
        return;
    if (d->type == DeviceType::Keyboard)
        engine->recordKeyPress(devName, index, state);
    else if (d->type == DeviceType::Mouse)
        engine->recordMousePress(devName, index, state);
}
