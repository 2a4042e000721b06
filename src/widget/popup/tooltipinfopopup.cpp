/*
 * Builds the card in code from two stacked labels, with no form file. A vertical layout holds the
 * labels and sits in a horizontal one, and an expanding spacer in each takes up the spare room.
 * Only the labels paint a background, so the rest of the window stays clear. Sizes are scaled
 * once, at construction; setText() later changes only the texts.
 */
#include "widget/popup/tooltipinfopopup.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

ToolTipInfoPopUp::ToolTipInfoPopUp(QWidget *parent)
    : QDialog(parent)
{
    using WidgetStyle::scaledNumber;
    using WidgetStyle::uiFont;
    setObjectName(QStringLiteral("ToolTipInfoPopUp"));
    setWindowTitle(QStringLiteral("Form"));
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // No spacing or margins anywhere: a gap between the two labels would show as a clear stripe
    // through the card.
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    layout = new QVBoxLayout();
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(0);
    label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label1->setText(QStringLiteral("TextLabel"));
    // Sharing one column gives both labels the width of the wider one, so their grey areas line
    // up.
    layout->addWidget(label1);
    label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("label2"));
    label2->setText(QStringLiteral("TextLabel"));
    layout->addWidget(label2);
    // The spacers take the rest of the window, so the card is as big as its texts.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(layout);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without this the area held by the spacers would be painted as an opaque window background.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(scaledSize(160, 300));
    label1->setFixedHeight(scaled(30));
    label1->setContentsMargins(scaledMargins(5, 0, 5, 0));
    label2->setContentsMargins(scaledMargins(5, 2, 5, 8));
    label1->setFont(uiFont(12));
    label2->setFont(uiFont(11));
    const QString padding = scaledNumber(3);
    const QString radius = scaledNumber(1);
    // Rounds only the top corners here and only the bottom ones in the sheet below, so the two
    // labels join into one card. Each %1 is filled with the padding and each %2 with the radius.
    label1->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(170,170,170);padding-left:%1px;padding-right:%1px;"
                                         "border-top-left-radius:%2px;border-top-right-radius:%2px;color:rgb(15,15,15);}")
                              .arg(padding, radius));
    label2->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(170,170,170);padding-left:%1px;padding-right:%1px;"
                                         "border-bottom-left-radius:%2px;border-bottom-right-radius:%2px;color:rgb(15,15,15);}")
                              .arg(padding, radius));
}

void ToolTipInfoPopUp::setText(const QString &title, const QString &text)
{
    label1->setText(title);
    label2->setText(text);
}
