/*
 * Shows one label in the left cell of a grid whose right cell takes the spare width. The window
 * itself is clear, so the label's background is all that is seen. The look is fixed at
 * construction and setText() changes only the text.
 */
#include "widget/popup/tooltippopup.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

ToolTipPopUp::ToolTipPopUp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ToolTipPopUp"));
    setWindowTitle(QStringLiteral("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(170,170,170);color:rgb(51,51,51);}"));
    gridLayout->addWidget(label, 0, 0);
    // Takes the rest of the window, so the grey box is only as wide as its text.
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Keeps the part of the window beside the label see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(scaledSize(60, 16));
    label->setFont(WidgetStyle::uiFont(11));
    // Setting a sheet replaces the former one as a whole, so the background colour has to be
    // repeated here with the padding and the rounded corners.
    label->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(170,170,170);padding-left:%1px;"
                                        "padding-right:%1px;border-radius:%2px;color:rgb(15,15,15);}")
                             .arg(WidgetStyle::scaledNumber(3), WidgetStyle::scaledNumber(1)));
}

void ToolTipPopUp::setText(const QString &text)
{
    label->setText(text);
}
