/*
 * Shows a charge state as a small picture beside a text. setState picks both and keeps the state
 * and level, so that setLanguage can renew the words later without a new report from the device. A
 * state code outside the three known ones leaves picture and text as they were, but is stored all
 * the same.
 */
#include "widget/battery.h"
#include "ui_battery.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

namespace {
const QString GreyText = QStringLiteral("QLabel{color:rgb(204,204,204);}");
const QString RedText = QStringLiteral("QLabel{color:rgb(255,0,0);}");
constexpr int LowLevel = 10;
} // namespace

Battery::Battery(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Battery)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    setScale();
}

Battery::~Battery()
{
    delete ui;
}

void Battery::setScale()
{
    setMaximumHeight(scaled(15));
    ui->layout->setSpacing(scaled(8));
    ui->labImage->setFixedSize(scaledSize(24, 12));
    ui->labState->setFont(WidgetStyle::uiFont(11));
}

void Battery::setPicture(const QString &path)
{
    ui->labImage->setPixmap(QPixmap(path));
}

void Battery::setState(int state, int level)
{
    // Back to grey first, since only the low-battery branch sets red and nothing else would undo
    // it.
    ui->labState->setStyleSheet(GreyText);
    // With 40 kept, a reported 255 counts as 40 and shows battery2.png.
    if (level > 100)
        level = m_level;

    if (state == OnBattery) {
        ui->labState->setText(QStringLiteral("%1%").arg(level));
        if (level <= LowLevel) {
            // Level 10 still counts as low: the percentage just set gives way to the red warning.
            // Level 11 keeps its number and gets battery1.png.
            ui->labState->setStyleSheet(RedText);
            ui->labState->setText(languageText(QStringLiteral("battery0")));
            setPicture(QStringLiteral(":/image/battery0.png"));
        } else if (level <= 20) {
            setPicture(QStringLiteral(":/image/battery1.png"));
        } else if (level <= 40) {
            setPicture(QStringLiteral(":/image/battery2.png"));
        } else if (level <= 60) {
            setPicture(QStringLiteral(":/image/battery3.png"));
        } else if (level <= 80) {
            setPicture(QStringLiteral(":/image/battery4.png"));
        } else {
            setPicture(QStringLiteral(":/image/battery5.png"));
        }
    } else if (state == Charging) {
        ui->labState->setText(languageText(QStringLiteral("battery1")));
        setPicture(QStringLiteral(":/image/batteryAdd.png"));
    } else if (state == Full) {
        ui->labState->setText(languageText(QStringLiteral("battery2")));
        setPicture(QStringLiteral(":/image/batteryFull.png"));
    }

    m_state = state;
    m_level = level;
}

void Battery::setLanguage()
{
    // A plain percentage has no words to translate, so it is left alone.
    if (m_state == Charging)
        ui->labState->setText(languageText(QStringLiteral("battery1")));
    else if (m_state == Full)
        ui->labState->setText(languageText(QStringLiteral("battery2")));
    else if (m_state == OnBattery && m_level <= LowLevel)
        ui->labState->setText(languageText(QStringLiteral("battery0")));
}
