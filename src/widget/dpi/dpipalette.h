#pragma once
// The editor of the DPI level open on the mouse page: a hue disc with a white
// centre, a brightness ring with a draggable marker, fifteen preset colours,
// red/green/blue fields, one or two DPI sliders (steps of 100 DPI) and the
// separate-X/Y box. It only shows a copy of the level; every change the user
// makes leaves as a signal and the page writes it into the profile.
//
// The colour is kept as a full colour F (largest component 255) and a
// brightness angle A on the ring, 0 to 360 degrees clockwise from the top;
// what the editor hands out is F dimmed by A.

#include <QColor>
#include <QWidget>

#include "core/deviceconfig.h"

class QPushButton;

namespace Ui {
class DpiPalette;
}

class DpiPalette : public QWidget
{
    Q_OBJECT

public:
    explicit DpiPalette(QWidget *parent = nullptr);
    ~DpiPalette() override;

    // Shows the level: colour, slider values and, where offered, separate X/Y.
    void setDpiLevel(const DpiLevel &level);
    DpiLevel dpiLevel() const { return level; }
    // The sliders' top in units of 100 DPI.
    void setMaxDpi(int n);
    // Whether this mouse offers separate X and Y values.
    void setXYEnabled(bool on);
    void setLanguage();
    void setColor(const QColor &color);
    // F dimmed by A; F itself while F has no full component (black, unset).
    QColor color() const;
    // 1: the first slider, 2: the second; values in units of 100 DPI, not reported.
    void setSliderValue(int no, int value);
    void setBrightness(int r, int g, int b);
    void setScale();

    QColor fullColor() const { return full; }
    float angle() const { return brightnessAngle; }
    int radius() const { return r; }
    bool isDragging() const { return dragging; }

signals:
    void closed();
    void colorChanged(QColor color);
    // 1: the first slider (X, or both axes), 2: the second (Y); value in DPI.
    void slider_valueChanged(int no, int value);
    // The user let go of a slider.
    void slider_valueChanged();
    void checkStateChanged(bool checked);

private slots:
    void on_btnClose_clicked();
    void on_editR_textChanged(const QString &text);
    void on_editG_textChanged(const QString &text);
    void on_editB_textChanged(const QString &text);
    void on_hSlider1_valueChanged(int value);
    void on_hSlider2_valueChanged(int value);
    void on_hSlider1_sliderReleased();
    void on_hSlider2_sliderReleased();
    void on_checkBox_clicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QPushButton *> presets() const;
    // Swatch and the fields the user is not typing in.
    void showComponents(int red, int green, int blue);
    void typeComponent(int component, const QString &text);
    // The one-slider layout or the X and Y one.
    void applyLayout(bool separate);
    // Widens the maximum's label to the left when its text needs it.
    void fitMaxLabel();

    Ui::DpiPalette *ui;
    bool xyEnabled = false;
    DpiLevel level{-1, 0, 0, 0, 0, QString()};
    int r = 50;                          // disc radius
    float brightnessAngle = 0;           // A
    bool dragging = false;               // the marker follows the mouse
    QColor full;                         // F
    bool programSets = false;            // a slider value is being set, not dragged
    bool separateLayout = true;          // the form starts with both sliders placed
    bool maxLabelUnfitted = false;       // labMax waits for the editor's show to be measured
};
