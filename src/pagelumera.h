#pragma once
// The lighting editor page (placeholder until the page itself is built).

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "core/device.h"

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
    void setLumeraIndex(int) {}
    void setLanguage() {}
    void setScale() {}

signals:
    void deviceList_changed(QList<Device> devList);
    void devicePoint_changed(QString devName, QPoint point);
};
