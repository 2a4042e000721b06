#pragma once
// Editor canvas of a headset: a dot and a button for each lighting zone, none
// for its buttons. It never reloads its picture; a picture downloaded while it
// exists shows when the page next builds the canvas.

#include "page/lumera/lumeracanvas.h"

class LumeraHandset : public LumeraCanvas
{
    Q_OBJECT

public:
    explicit LumeraHandset(QWidget *parent = nullptr);

protected:
    bool hasItem(const KeyBtn &key) const override;
    QLabel *newDot(QWidget *frame, const KeyBtn &key) override;
    void rescaleDot(QLabel *dot, const KeyBtn &key) override;
    bool storeDotColor(QLabel *dot, const QColor &colour) override;
    const QImage &dotImage(const QLabel *dot) const override;
    QRect buttonRect(const KeyBtn &key) const override;
    void restyle(LumeraButton *button) override;

private:
    QRect dotRect(const KeyBtn &key) const;
};
