#pragma once
// The lighting editor page (placeholder until the page itself is built).

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/device.h"
#include "core/lumera.h"
#include "page/standin.h"

class PageLumera : public QWidget
{
    Q_OBJECT

public:
    explicit PageLumera(QWidget *parent = nullptr);

    // Unsaved changes in the editor.
    bool isEdited = false;

    void setDeviceList(QList<Device> devices);
    // 0 saves, 1 drops the changes, 2 keeps editing.
    void finishEdit(int choice);
    void setLumeraIndex(int index) { StandIn::note(calls, QStringLiteral("setLumeraIndex %1").arg(index)); }
    void setLanguage() {}
    void setScale() {}

    // The operations the window called, in order (in tests only), and the last
    // list it handed over.
    QStringList calls;
    QList<Device> deviceList;

signals:
    void deviceList_changed(QList<Device> devList);
    void devicePoint_changed(QString devName, QPoint point);
    void lumera_changed(Lumera lumera);
};
