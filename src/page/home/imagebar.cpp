/*
 * Turns a plain click into one that carries m_index, which stays -1 until setIndex is called.
 */
#include "page/home/imagebar.h"

ImageBar::ImageBar(QWidget *parent)
    : QPushButton(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ImageBar"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));
    connect(this, &QPushButton::clicked, this, &ImageBar::onClicked);
}

void ImageBar::onClicked()
{
    emit btnClicked(m_index);
}
