/*
 * Shows a device's name above its group boxes and turns clicks on them into itemChecked signals. A
 * box's position in m_boxes is also the group index that is reported. The constructor hides every
 * box, setDevice() shows those that suit the device, and isAllChecked() tests the same set to keep
 * the first box in step. Only user clicks are reported, as ticks set from code do not raise
 * clicked().
 */
#include "page/lumera/quickitem.h"
#include "ui_quickitem.h"

#include "core/global.h"
#include "core/product.h"
#include "page/lumera/quickpopup.h"
#include "widget/widgetstyle.h"

namespace {
// Positions in m_boxes, one less than the number in the box's name: Numpad is 6 and so checkBox7.
enum Group { All = 0, Wasd = 1, Alphabets = 3, NumberRows = 4, Numpad = 6, ScrollWheel = 7, LightEdge = 9 };
} // namespace

QuickItem::QuickItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QuickItem)
{
    ui->setupUi(this);
    m_boxes = {ui->checkBox1, ui->checkBox2, ui->checkBox3, ui->checkBox4, ui->checkBox5,
               ui->checkBox6, ui->checkBox7, ui->checkBox8, ui->checkBox9, ui->checkBox10};
    ui->labLine->setFixedHeight(scaled(4));
    ui->labLine->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(26,26,26);border-radius:%1px}")
                                   .arg(WidgetStyle::scaledNumber(2)));
    const QString style = QuickPopUp::checkBoxStyle();
    for (int i = 0; i < m_boxes.size(); ++i) {
        QCheckBox *box = m_boxes.at(i);
        box->setText(languageText(QStringLiteral("quick%1").arg(i + 1)));
        box->setStyleSheet(style);
        box->hide();
    }
    setRowLook(scaled(8), WidgetStyle::uiFont(11));
}

void QuickItem::setRowLook(int spacing, const QFont &font)
{
    ui->verticalLayout->setSpacing(spacing);
    ui->labName->setFont(font);
    for (QCheckBox *box : qAsConst(m_boxes))
        box->setFont(font);
}

int QuickItem::rowsHeight() const
{
    // isHidden() is used below because isVisible() would be false for every box until the pop-up
    // is on screen. A bar of 4, a gap of 8, a name of 16 and three boxes of 15 give 4 + 8 + 16 + 3
    // * 23 = 97.
    const int gap = ui->verticalLayout->spacing();
    int height = ui->labLine->minimumHeight() + gap + ui->labName->sizeHint().height();
    for (const QCheckBox *box : m_boxes) {
        if (!box->isHidden())
            height += gap + box->sizeHint().height();
    }
    return height;
}

QuickItem::~QuickItem()
{
    delete ui;
}

// Only shows boxes and hides none, relying on the constructor; QuickPopUp makes a new item per
// device. Types other than 1 and 2 get no box.
void QuickItem::setDevice(const Device &device)
{
    m_device = device;
    ui->labName->setText(device.title);
    QList<int> shown;
    if (device.type == 1) {
        shown = {0, 1, 2, 3, 4, 5};
        const Product::KeyboardExtras extras = Product::keyboardExtras(device.pid);
        if (extras.numpad)
            shown << Numpad;
        if (extras.lightEdge)
            shown << LightEdge;
    } else if (device.type == 2) {
        shown = {0, 7, 8, 9};
    }
    for (int index : qAsConst(shown))
        m_boxes.at(index)->show();
}

// Ticks are added, none removed. The first box is then worked out afresh, so index 0 alone does
// not leave it ticked.
void QuickItem::setCheckedList(const QList<int> &indexes)
{
    for (int index : indexes)
        if (index >= 0 && index < m_boxes.size())
            m_boxes.at(index)->setChecked(true);
    updateAllBox();
}

bool QuickItem::allTicked(const QList<int> &indexes) const
{
    for (int index : indexes)
        if (!m_boxes.at(index)->isChecked())
            return false;
    return true;
}

bool QuickItem::isAllChecked() const
{
    // The lists must match those in setDevice(), without index 0; a box missing there could never
    // be ticked by the user.
    if (m_device.type == 1) {
        const Product::KeyboardExtras extras = Product::keyboardExtras(m_device.pid);
        QList<int> needed = {1, 2, 3, 4, 5};
        if (extras.numpad)
            needed << Numpad;
        if (extras.lightEdge)
            needed << LightEdge;
        return allTicked(needed);
    }
    if (m_device.type == 2)
        return allTicked({7, 8, 9});
    return false;
}

void QuickItem::setAllChecked(bool checked)
{
    for (QCheckBox *box : qAsConst(m_boxes))
        box->setChecked(checked);
}

void QuickItem::updateAllBox()
{
    ui->checkBox1->setChecked(isAllChecked());
}

QString QuickItem::deviceName() const
{
    return m_device.name;
}

void QuickItem::boxClicked(int index, bool checked)
{
    // Runs before the signal, so receivers find the first box already up to date.
    updateAllBox();
    emit itemChecked(m_device.name, index, checked);
}

void QuickItem::on_checkBox1_clicked(bool checked)
{
    for (int i = 1; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setChecked(checked);
    // One signal with index 0 stands for the whole column, instead of one per box.
    emit itemChecked(m_device.name, All, checked);
}

void QuickItem::on_checkBox2_clicked(bool checked) { boxClicked(1, checked); }
void QuickItem::on_checkBox3_clicked(bool checked) { boxClicked(2, checked); }

// The alphabet set holds the WASD and number-row keys, so their boxes follow it.
void QuickItem::on_checkBox4_clicked(bool checked)
{
    // Both are set before boxClicked(), which looks at them to update the first box. Only the
    // alphabet group is reported.
    m_boxes.at(Wasd)->setChecked(checked);
    m_boxes.at(NumberRows)->setChecked(checked);
    boxClicked(Alphabets, checked);
}

void QuickItem::on_checkBox5_clicked(bool checked) { boxClicked(4, checked); }
void QuickItem::on_checkBox6_clicked(bool checked) { boxClicked(5, checked); }
void QuickItem::on_checkBox7_clicked(bool checked) { boxClicked(6, checked); }
void QuickItem::on_checkBox8_clicked(bool checked) { boxClicked(7, checked); }
void QuickItem::on_checkBox9_clicked(bool checked) { boxClicked(8, checked); }
void QuickItem::on_checkBox10_clicked(bool checked) { boxClicked(9, checked); }
