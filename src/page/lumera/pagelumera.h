#pragma once
// The multi-layer lighting editor page. Its form lays out the effect kinds
// and the selected effect's properties (left), the tools, the light-mode bar
// and the canvas area (middle) and the layer list (right). The form binds the
// on_ slots by name; the others are connected by the page's own code.

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "page/standin.h"

namespace Ui {
class PageLumera;
}

class PageLumera : public QWidget
{
    Q_OBJECT

public:
    explicit PageLumera(QWidget *parent = nullptr);
    ~PageLumera() override;

    // Unsaved changes in the editor.
    bool isEdited = false;

    void setDeviceList(QList<Device> devices);
    // 0 saves, 1 drops the changes, 2 keeps editing.
    void finishEdit(int choice);
    void setLumeraIndex(int index) { StandIn::note(calls, QStringLiteral("setLumeraIndex %1").arg(index)); }
    // The form's texts in the current language; the three texts of the
    // trigger choice stay as they are.
    void setLanguage();
    void setScale() {}
    void setVolume(float level) { StandIn::note(calls, QStringLiteral("setVolume %1").arg(double(level))); }

    // The operations the window called, in order (in tests only), and the last
    // list it handed over.
    QStringList calls;
    QList<Device> deviceList;

signals:
    void deviceList_changed(QList<Device> deviceList);
    void devicePoint_changed(QString name, QPoint point);
    void lumera_changed(Lumera lumera);

private slots:
    void on_listView1_clicked(QModelIndex index);
    void on_radioDirection1_clicked();
    void on_radioDirection2_clicked();
    void on_radioDirection3_clicked();
    void on_radioDirection4_clicked();
    void on_spinAngle_valueChanged(int value);
    void on_btnRibEdit_clicked();
    void on_radioColor1_clicked();
    void on_radioColor2_clicked();
    void on_btnColor1_clicked();
    void on_btnColor2_clicked();
    void on_btnStaticColor_clicked();
    void on_sliderSpeed_valueChanged(int value);
    void on_sliderWidth_valueChanged(int value);
    void on_btnCenter_clicked();
    void btnCenterOk_clicked();
    void on_palette1_colorChanged(QColor color);
    void on_palette1_ribbonChanged(QList<RibbonItem> list);
    void on_palette1_btnCancel_clicked();
    void on_palette1_btnOk_clicked();
    void onQuickAllChecked(bool checked);
    void onQuickItemChecked(QString deviceName, int index, bool checked);
    void onQuickShow(bool isShow);
    void on_btnCon1_clicked();
    void on_btnCon2_clicked();
    void on_btnCon3_clicked();
    void on_btnCon4_clicked();
    void on_btnCon5_clicked();
    void on_btnCon6_clicked();
    void on_btnConMax_clicked();
    void on_btnConMin_clicked();
    void on_btnBack_clicked();
    void on_btnForword_clicked();
    void on_btnSave_clicked();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_cboxMode_activated(int index);
    void on_btnTool_clicked();
    void on_btnEditOk_clicked();
    void on_btnEditCancel_clicked();
    void onMenuPopUpItemClicked(QString type);
    void on_listView2_clicked(QModelIndex index);
    void onLayerItemPowerChanged(int index, bool power);
    void onLayerItemTranChanged(int index, int tran);
    void keyboard_btn_clicked(QString devName, int index);
    void keyboard_btn_hover(QString devName, int index);
    void keyboard_btn_leave(QString devName, int index);
    void onColorChanged(QMap<QString, QMap<int, QColor>> colorTotalMap);
    void onDeviceKeyStateChanged(QString devName, int index, int state);
    void onTimerOut();

private:
    Ui::PageLumera *ui;
};
