#include "widget/mstackedwidget.h"

#include "core/global.h"

#include <QLabel>

namespace {
bool adopting = false;
MStackedWidget *adoptingStack = nullptr;
}

MStackedWidget::AdoptPages::AdoptPages()
{
    adopting = true;
}

MStackedWidget::AdoptPages::~AdoptPages()
{
    adopting = false;
    adoptingStack = nullptr;
}

QWidget *MStackedWidget::pageParent(QWidget *given)
{
    return given ? given : adoptingStack;
}

MStackedWidget::MStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    if (adopting && !adoptingStack)
        adoptingStack = this;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MStackedWidget"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));

    topLabel = new QLabel(this);
    topLabel->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/tab_bg1.png);}"));
    bottomLabel = new QLabel(this);
    bottomLabel->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/tab_bg2.png);}"));
    placeStrips();
    topLabel->lower();
    bottomLabel->lower();

    connect(this, &QStackedWidget::currentChanged, this, &MStackedWidget::onCurrentChanged);
}

void MStackedWidget::onCurrentChanged(int index)
{
    if (index == 0) {
        topLabel->raise();
        bottomLabel->raise();
    } else {
        topLabel->lower();
        bottomLabel->lower();
    }
}

void MStackedWidget::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    placeStrips();
}

void MStackedWidget::placeStrips()
{
    const double strip = 39.0 * double(scaleFactor);
    topLabel->setGeometry(0, 0, width(), int(strip));
    bottomLabel->setGeometry(0, int(double(height()) - strip), width(), int(strip));
}
