#pragma once
// Horizontal slider in the application's look, with one tick per whole value
// painted in a strip under it. It reports only the user's changes.

#include <QWidget>

namespace Ui {
class MSlider;
}

class MSlider : public QWidget
{
    Q_OBJECT

public:
    explicit MSlider(QWidget *parent = nullptr);
    ~MSlider() override;

    void setMinimum(int value);
    void setMaximum(int value);
    // Single step and page step.
    void setStep(int value);
    // Sets the value without reporting it.
    void setValue(int value);
    int value() const;
    // The compact look of the mouse page.
    void setScale();

signals:
    // Only for changes the user makes (while the slider has the focus).
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_hSlider_valueChanged(int value);

private:
    void applyStyle(const QString &handle, const QString &hoverHandle, float groove, float radius,
                    float handleWidth, float handleMargin);

    Ui::MSlider *ui;
};
