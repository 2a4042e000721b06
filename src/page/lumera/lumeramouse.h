#pragma once
// Editor canvas of a mouse: a dot and a button for each lighting zone
// ("light", "logo", "scroll"), none for its buttons. A "light" zone's dot is
// clipped to where the mask picture is opaque, and its button reacts and
// lights up in the zone's own picture.

#include <QRegion>

#include "page/lumera/lumeracanvas.h"

class LumeraMouse : public LumeraCanvas
{
    Q_OBJECT

public:
    explicit LumeraMouse(QWidget *parent = nullptr);

    void setLightChecked(bool on) { setKindChecked(QStringLiteral("light"), on); }
    void setLogoChecked(bool on) { setKindChecked(QStringLiteral("logo"), on); }
    void setScrollChecked(bool on) { setKindChecked(QStringLiteral("scroll"), on); }

protected:
    bool hasItem(const KeyBtn &key) const override;
    QLabel *newDot(QWidget *frame, const KeyBtn &key) override;
    void rescaleDot(QLabel *dot, const KeyBtn &key) override;
    bool storeDotColor(QLabel *dot, const QColor &colour) override;
    const QImage &dotImage(const QLabel *dot) const override;
    QRect buttonRect(const KeyBtn &key) const override;
    void restyle(LumeraButton *button) override;
    void prepareLayout() override;

private:
    void placeDot(QLabel *dot, const KeyBtn &key);

    QRegion m_mask;   // opaque part of the mask picture at the current scale
};
