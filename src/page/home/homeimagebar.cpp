/*
 * Keeps a row of small buttons in step with a picture count: setCount rebuilds the row, setCurrent
 * restyles it, and a click is passed on as a signal without moving the mark. The mark is an index
 * into m_bars, so a rebuild has to reset it.
 */
#include "page/home/homeimagebar.h"
#include "ui_homeimagebar.h"

#include "core/global.h"
#include "page/home/imagebar.h"

namespace {
const QString barOut = QStringLiteral("QPushButton{border-image:url(:/image/icon_bar_out.png);}");
const QString barIn = QStringLiteral("QPushButton{border-image:url(:/image/icon_bar_in.png);}");
} // namespace

HomeImageBar::HomeImageBar(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::HomeImageBar)
{
    ui->setupUi(this);
    ui->layout->setSpacing(scaled(12));
}

HomeImageBar::~HomeImageBar()
{
    delete ui;
}

void HomeImageBar::setScale()
{
    ui->layout->setSpacing(scaled(12));
    for (ImageBar *bar : qAsConst(m_bars))
        bar->setFixedSize(scaledSize(12, 12));
}

void HomeImageBar::setCount(int count)
{
    m_count = count;
    // deleteLater keeps an old button alive until control is back in the event loop, so one that
    // is still delivering its click is not destroyed under it.
    for (ImageBar *bar : qAsConst(m_bars)) {
        ui->layout->removeWidget(bar);
        bar->deleteLater();
    }
    m_bars.clear();
    m_marked = -1;
    for (int i = 0; i < count; ++i) {
        auto *bar = new ImageBar(this);
        bar->setFixedSize(scaledSize(12, 12));
        bar->setIndex(i);
        bar->setStyleSheet(barOut);
        connect(bar, &ImageBar::btnClicked, this, &HomeImageBar::onBtnClicked);
        ui->layout->addWidget(bar);
        m_bars.append(bar);
    }
}

void HomeImageBar::setCurrent(int index)
{
    // Only the two that change: restyling every indicator at each turn of a
    // carousel of thousands held the window for that long.
    if (m_marked >= 0 && m_marked < m_bars.size() && m_marked != index)
        m_bars.at(m_marked)->setStyleSheet(barOut);
    // With three indicators, index 3 is stored as -1, and the row is left with none highlighted.
    m_marked = index >= 0 && index < m_bars.size() ? index : -1;
    if (m_marked >= 0)
        m_bars.at(m_marked)->setStyleSheet(barIn);
}

void HomeImageBar::onBtnClicked(int index)
{
    if (index >= 0 && index < m_count)
        emit clicked(index);
}
