#pragma once
// Vertical slider in the application's look: its range printed beside it, a
// caption and an icon under it, one tick per whole value. It reports only the
// user's changes.

#include <QWidget>

namespace Ui {
class MvSlider;
}

class MvSlider : public QWidget
{
    Q_OBJECT

public:
    explicit MvSlider(QWidget *parent = nullptr);
    ~MvSlider() override;

    void setText(const QString &text);
    void setMinimum(int value);
    void setMaximum(int value);
    // Single step and page step.
    void setStep(int value);
    // Sets the value without reporting it.
    void setValue(int value);
    int value() const;
    // Resource path of the picture under the caption.
    void setIcon(const QString &path);

signals:
    // Only for changes the user makes (while the slider has the focus).
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_vSlider_valueChanged(int value);

private:
    Ui::MvSlider *ui;
};
