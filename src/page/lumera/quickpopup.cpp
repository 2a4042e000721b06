#include "page/lumera/quickpopup.h"
#include "ui_quickpopup.h"

#include "core/global.h"
#include "page/lumera/quickitem.h"
#include "widget/widgetstyle.h"

#include <QTimer>

namespace {
// Design size of one device column and the gap between columns and rows.
constexpr int ItemWidth = 106;
constexpr int ItemHeight = 180;
constexpr int ItemGap = 18;
// Design gap between rows and font size of the texts, and the closest the rows may come.
constexpr int RowGap = 8;
constexpr float RowFont = 11;
constexpr int MinRowGap = 2;
} // namespace

QuickPopUp::QuickPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QuickPopUp)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The pop-up takes the size its device count gives, not its layout's.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    ui->verticalLayout->setContentsMargins(scaledMargins(9, 8, 9, 8));

    ui->labTitle->setText(languageText(QStringLiteral("quickSel")));
    ui->checkBox->setText(languageText(QStringLiteral("allDevice")));
    ui->checkBox->setStyleSheet(checkBoxStyle());
    setRowLook(scaled(RowGap), RowFont);
}

QuickPopUp::~QuickPopUp()
{
    delete ui;
}

QString QuickPopUp::checkBoxStyle()
{
    return QStringLiteral("QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
                          "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
                          "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}")
        .arg(WidgetStyle::scaledNumber(11));
}

void QuickPopUp::setDeviceList(const QList<Device> &devices)
{
    const int n = devices.size();
    for (int i = 0; i < n; ++i) {
        auto *item = new QuickItem(this);
        ui->itemLayout->addWidget(item, i / 3, i % 3);
        item->setDevice(devices.at(i));
        connect(item, &QuickItem::itemChecked, this, &QuickPopUp::itemChecked);
        m_items.append(item);
    }
    // No device gives zero columns, and so a width of nothing.
    const int columns = qMin(n, 3);
    const int rows = (n - 1) / 3 + 1;
    resize(scaledSize(18 + ItemWidth * columns + ItemGap * (columns - 1),
                      16 + ItemHeight * rows + ItemGap * (rows - 1)));
    ui->itemLayout->setSpacing(int(ItemGap * scaleFactor));
    fitRows();
}

// The designed sizes suit a font with tighter lines than most: with wider
// ones a full column's last rows would be cut. The rows come closer first,
// then the text gets a size smaller, and only then does the pop-up grow.
void QuickPopUp::fitRows()
{
    ensurePolished();
    const int designed = height();
    int needed = 0;
    for (const float font : {RowFont, RowFont - 1}) {
        for (int gap = RowGap; gap >= MinRowGap; --gap) {
            setRowLook(scaled(gap), font);
            needed = rowsHeight();
            if (needed <= designed)
                return;
        }
    }
    resize(width(), needed);
}

int QuickPopUp::rowsHeight() const
{
    const QMargins margins = ui->verticalLayout->contentsMargins();
    int height = margins.top() + margins.bottom() + ui->labTitle->sizeHint().height()
        + ui->checkBox->sizeHint().height() + 2 * ui->verticalLayout->spacing();
    // Each row of columns is as tall as its tallest column.
    for (int first = 0; first < m_items.size(); first += 3) {
        int row = 0;
        for (int i = first; i < qMin(first + 3, m_items.size()); ++i)
            row = qMax(row, m_items.at(i)->rowsHeight());
        height += row + (first > 0 ? ui->itemLayout->spacing() : 0);
    }
    return height;
}

void QuickPopUp::setRowLook(int spacing, float fontSize)
{
    const QFont font = WidgetStyle::uiFont(fontSize);
    ui->verticalLayout->setSpacing(spacing);
    ui->labTitle->setFont(font);
    ui->checkBox->setFont(font);
    for (QuickItem *item : qAsConst(m_items))
        item->setRowLook(spacing, font);
}

void QuickPopUp::setCheckedMap(const QMap<QString, QList<int>> &checked)
{
    for (QuickItem *item : qAsConst(m_items)) {
        const auto found = checked.constFind(item->deviceName());
        if (found != checked.cend())
            item->setCheckedList(found.value());
    }
    updateEverythingBox();
}

void QuickPopUp::updateEverythingBox()
{
    bool all = true;
    for (const QuickItem *item : qAsConst(m_items))
        all = all && item->isAllChecked();
    ui->checkBox->setChecked(all);
}

void QuickPopUp::itemChecked(QString deviceName, int index, bool checked)
{
    updateEverythingBox();
    emit device_selected(deviceName, index, checked);
}

void QuickPopUp::on_checkBox_clicked(bool checked)
{
    for (QuickItem *item : qAsConst(m_items))
        item->setAllChecked(checked);
    emit all_selected(checked);
}

void QuickPopUp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit mShow(true);
}

// The page learns of the hiding only after a pause, so the click that closed
// the pop-up does not start a selection on the canvas. A timer rather than a
// nested loop: the page may rebuild its device list meanwhile.
void QuickPopUp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    QTimer::singleShot(hideDelayMs, this, [this] { emit mShow(false); });
}
