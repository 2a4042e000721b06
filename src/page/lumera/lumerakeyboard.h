#pragma once
// Editor canvas of a keyboard: a dot and a button for every key and light
// zone. Zone dots of the special-layout keyboard stretch toward the keys they
// frame, by row and column.

#include "page/lumera/lumeracanvas.h"

class LumeraKeyboard : public LumeraCanvas
{
    Q_OBJECT

public:
    explicit LumeraKeyboard(QWidget *parent = nullptr);

    void setKeysChecked(const QList<int> &indexes, bool on) { setListedChecked(indexes, on); }
    void setLightChecked(bool on) { setKindChecked(QStringLiteral("light"), on); }

    // Where the dot of a key goes at scale s on this device.
    static QRect dotRect(const Device &device, const KeyBtn &key, float s);
    // The button style at scale s.
    static QString buttonStyle(float s);

protected:
    bool hasItem(const KeyBtn &) const override { return true; }
    QLabel *newDot(QWidget *frame, const KeyBtn &key) override;
    void rescaleDot(QLabel *dot, const KeyBtn &key) override;
    bool storeDotColor(QLabel *dot, const QColor &colour) override;
    const QImage &dotImage(const QLabel *dot) const override;
    QRect buttonRect(const KeyBtn &key) const override;
    void restyle(LumeraButton *button) override;
};
