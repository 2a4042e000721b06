#pragma once
// Battery indicator of a wireless device: a picture of the charge and a text
// (percentage, low battery, charging or full).

#include <QWidget>

namespace Ui {
class Battery;
}

class Battery : public QWidget
{
    Q_OBJECT

public:
    // State codes the device reports.
    enum State {
        OnBattery = 1,
        Charging = 2,
        Full = 4
    };

    explicit Battery(QWidget *parent = nullptr);
    ~Battery() override;

    void setScale();
    // Shows a state code with a charge level in percent; a level above 100
    // keeps the last level.
    void setState(int state, int level);
    // Renews the text of the kept state after a change of language.
    void setLanguage();

private:
    void setPicture(const QString &path);

    Ui::Battery *ui;
    int m_state = 0;
    int m_level = 0;
};
