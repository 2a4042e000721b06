#pragma once
// One row of the lighting editor's layer list: the layer's power switch, its
// caption and its opacity. The row keeps a copy of the layer and reports the
// user's changes; the page changes its document and restarts the engine.

#include <QList>
#include <QString>
#include <QWidget>

#include "core/lumera.h"

namespace Ui {
class LayerItem;
}

class LayerItem : public QWidget
{
    Q_OBJECT

public:
    explicit LayerItem(QWidget *parent = nullptr);
    ~LayerItem() override;

    // Takes the layer's values. Setting the opacity reports tranChanged like a
    // user edit, so the page connects only afterwards.
    void setLayer(const LumeraLayer &layer);
    // Caption "Effect Layer <index>" in the current language.
    void setLanguage();
    void setSelected(bool selected);

    int index = 0;
    QString name;
    int tran = 100;
    bool power = true;
    QList<LumeraEffect> effects;
    bool selected = false;

signals:
    void powerChanged(int index, bool power);
    void tranChanged(int index, int tran);

private slots:
    void on_btnPower_clicked(bool checked);
    void on_spinBox_valueChanged(int arg1);

private:
    void applyPowerLook();

    Ui::LayerItem *ui;
};
