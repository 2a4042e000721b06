/*
 * Passes text, font, colour and count on to two labels inside the button. The constructor sets
 * sizes and default colours, and setTextStyle() then replaces the colours; the badge appears only
 * through setCount().
 */
#include "widget/tabbutton.h"
#include "ui_tabbutton.h"

#include "core/global.h"
#include "widget/letterspacing.h"
#include "widget/overlay.h"

TabButton::TabButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::TabButton)
{
    ui->setupUi(this);
    setScale();
    ui->labCount->hide();
}

TabButton::~TabButton()
{
    delete ui;
}

// Also puts both labels back to the default grey, so a call after setTextStyle() loses the colours
// set there.
void TabButton::setScale()
{
    ui->labelLayout1->setSpacing(scaled(3));
    ui->labelLayout2->setContentsMargins(0, scaled(1), 0, 0);
    ui->labCount->setFixedSize(scaledSize(12, 12));
    ui->labCount->setFont(uiFont(11));
    ui->labText->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
    ui->labCount->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(204,204,204);color:rgb(0,0,0);border-radius:4px;}"));
}

void TabButton::setText(const QString &text)
{
    ui->labText->setText(text);
}

void TabButton::setCount(int n)
{
    m_count = n;
    ui->labCount->setText(QString::number(n));
    // A count of 1 or 0 hides the badge, 2 shows "2"; count() returns the number either way.
    ui->labCount->setVisible(n > 1);
}

void TabButton::setTextStyle(const QFont &font, const QColor &color)
{
    // Red, green and blue as decimals, such as "255,90,50"; alpha is dropped. The badge takes the
    // text's colour as its background.
    const QString rgb = QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    ui->labText->setFont(font);
    ui->labText->setStyleSheet(QStringLiteral("QLabel{color:rgb(%1);}").arg(rgb));
    ui->labCount->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(%1);color:rgb(0,0,0);border-radius:4px;}").arg(rgb));
}

void TabButton::setLetterSpacing(int spacing)
{
    applyLetterSpacing(ui->labText, spacing);
}
