/*
 * Gives overlay dialogs a common look, with sizes in design pixels multiplied by the UI scale at
 * the time of the call. Nothing is remembered here, so after a change of scale the panel has to be
 * styled again.
 */
#include "widget/overlay.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

QFont uiFont(float designPixels)
{
    QFont font(WidgetStyle::FontFamily);
    font.setWeight(QFont::Normal);
    font.setPixelSize(scaled(designPixels));
    return font;
}

void paintOverlay(QWidget *widget)
{
    // A QPainter on a widget works only during its paint event, so call this from there. With
    // alpha 200 of 255, about a fifth of what lies behind shows through.
    QPainter painter(widget);
    painter.fillRect(QRect(0, 0, widget->width(), widget->height()), QColor(15, 15, 15, 200));
}

void makeOverlayWindow(QDialog *dialog)
{
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
}

void styleMessagePanel(const MessagePanel &parts)
{
    parts.panel->setFixedSize(scaledSize(576, 272));
    parts.topLayout->setContentsMargins(scaledMargins(15, 11, 15, 10));
    parts.title->setFixedHeight(scaled(28));
    parts.bottomLayout->setContentsMargins(scaledMargins(24, 24, 24, 24));
    parts.buttonRow->setContentsMargins(scaledMargins(0, 22, 0, 0));
    parts.buttonRow->setSpacing(scaled(6));

    // Unlike the other sizes, the border keeps its fraction: at factor 1.25 it is 1.875.
    // QString::number writes a point in any locale, as style sheets need.
    const QString border = QString::number(1.5 * double(scaleFactor), 'g', 6);
    const QString style = QStringLiteral("QPushButton{border:%1px solid rgb(255,90,50);color:rgb(255,90,50);}"
                                         "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}")
                              .arg(border);
    const QFont small = uiFont(11);
    for (QPushButton *button : parts.buttons) {
        button->setFixedSize(scaledSize(70, 20));
        button->setStyleSheet(style);
        button->setFont(small);
    }
    parts.title->setFont(uiFont(13));
    parts.tip->setFont(small);
}
