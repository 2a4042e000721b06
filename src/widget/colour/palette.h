#pragma once
// The colour picker of the lighting tabs: a hue disc inside a brightness ring,
// a preview, red/green/blue fields, colour swatches, four preset gradients
// (the fourth is the user's own, kept per owner key in xml/quor_ribbon.xml)
// and OK/Cancel. It reports by signals only and never touches a device.
//
// The device type (a model class, or 100 for the lighting editor) chooses the
// disc, the fields and swatches shown and the table of preset gradients.
//
// Every lighting page holds one or two pickers that most runs never open, so a
// picker makes its fields, swatches and presets when it is first polished or
// first asked to change them, not when it is made.

#include <QColor>
#include <QList>
#include <QWidget>

#include "core/keyrecords.h"

class QPushButton;
class Ribbon;

namespace Ui {
class Palette;
}

class Palette : public QWidget
{
    Q_OBJECT

public:
    explicit Palette(QWidget *parent = nullptr);
    ~Palette() override;

    void setScale();
    void setLanguage();
    void setDeviceType(int type);
    // 3: white only, 4: rgb(0,200,255) only, whatever colour is handed in.
    void setColorMode(int mode);
    // Shows a colour without emitting.
    void setColor(const QColor &color);
    // The ring colour darkened by the brightness ring's value.
    QColor color() const;
    void setRibbonsVisible(bool visible);
    void setButtonsVisible(bool visible);
    // Fills the presets for a lighting mode from the type's default table.
    void loadDefaultRibbons(int mode);
    void loadRibbon(const QString &name);
    // False when the user gradient file could not be written.
    bool saveRibbon(const QList<RibbonItem> &list, const QString &name);

    // Colour of a user gradient stop: "rrggbbaa" in hex; a missing or
    // unreadable pair reads as 0, five characters or fewer give opaque black.
    static QColor colorFromRgbaText(const QString &text);

    QList<RibbonItem> userRibbon() const { return userRibbonList; }
    int radius() const { return R; }
    float value() const { return m_value; }
    QPoint point() const { return QPoint(pointX, pointY); }
    QColor ringColor() const { return m_ringColor; }

signals:
    void colorChanged(QColor color);
    void ribbonChanged(QList<RibbonItem> list);
    void btnOk_clicked();
    void btnCancel_clicked();

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_editR_textChanged(const QString &text);
    void on_editG_textChanged(const QString &text);
    void on_editB_textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the form's widgets on first need.
    void build();
    void keepTabOrder();
    void polishChildren();
    QList<QPushButton *> swatches() const;
    QList<Ribbon *> presets() const;
    float ringValueAt(int x, int y) const;
    void showPreview(const QColor &color);
    void typeChannel(int channel, const QString &text);
    void placeStandard(float swatchTop, float fieldTop);

    Ui::Palette *ui = nullptr;         // null until built
    bool languageDue = false;          // setLanguage came before the form
    bool scaleDue = false;             // so did setScale
    QString ribbonPath;
    QList<RibbonItem> userRibbonList;
    int R = 55;                        // disc radius
    int deviceType = 0;
    int colorMode = 0;
    float m_value = 0;                 // brightness as an angle on the ring, 0 to 360
    bool ringDrag = false;             // a press on the ring is being dragged
    int pointX = 0;                    // last point picked on the disc
    int pointY = 0;
    QColor m_ringColor;                // hue at full brightness, normally
};
