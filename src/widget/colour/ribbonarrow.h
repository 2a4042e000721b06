#pragma once
// One stop marker of the gradient editor: the stop's colour over a
// checkerboard in a small frame, above a down-pointing arrow; grey normally,
// in the accent colour when selected.

#include <QWidget>

namespace Ui {
class RibbonArrow;
}

class RibbonArrow : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonArrow(QWidget *parent = nullptr);
    ~RibbonArrow() override;

    int index() const { return m_index; }
    void setIndex(int index);
    void setColor(const QColor &color);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

signals:
    // Any button pressed on the marker.
    void clicked(int index);

protected:
    // Accepts the press; moves stay unhandled, so a drag that starts here
    // reaches the slider.
    void mousePressEvent(QMouseEvent *event) override;

private:
    Ui::RibbonArrow *ui;
    int m_index = 0;    // position of the stop in the slider's lists
    bool m_selected = false;
};
