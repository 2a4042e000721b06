/*
 * Shows one memory slot as a marker, a title and a list of profiles, and translates between list
 * entries and profile numbers. The owner sets the title and fills the list through setConfigs,
 * which keeps a copy of the profiles; the activation slot uses that copy to turn the chosen entry
 * back into a number for indexChanged. Filling and choosing therefore have to agree on the offset
 * of one that the leading "nothing" entry causes.
 */
#include "widget/popup/onboarditem.h"
#include "ui_onboarditem.h"

#include "core/global.h"
#include "widget/fitfont.h"
#include "widget/widgetstyle.h"

#include <QListView>

namespace {

// Each chained arg() fills the lowest place marker still left, so the order of the calls has to
// stay red, green, blue, radius.
QString swatchStyle(const QColor &color)
{
    return QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);border-radius:%4px}")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(WidgetStyle::scaledNumber(2));
}

} // namespace

OnboardItem::OnboardItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::OnboardItem)
{
    ui->setupUi(this);
    setFixedHeight(scaled(38));

    ui->labTitle1->setText(languageText(QStringLiteral("onboard")));
    ui->labTitle1->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
    ui->labTitle1->setFixedHeight(scaled(17));

    for (QBoxLayout *row : {ui->topLayout, ui->btmLayout}) {
        row->setContentsMargins(scaledMargins(6, 1, 6, 1));
        row->setSpacing(scaled(3));
    }

    ui->labColor->setFixedSize(scaledSize(11, 11));
    // Red holds only until setTitle replaces the whole style sheet with the slot's own colour.
    ui->labColor->setStyleSheet(swatchStyle(QColor(255, 0, 0)));

    ui->labTitle2->setFixedHeight(scaled(17));
    ui->labTitle2->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));

    ui->comboBox->setFixedHeight(scaled(17));
    // One arg() call fills all four markers: %1 is the padding (3), %2 the row height (20), %3 the
    // corner radius (2) and %4 the arrow width (7), each scaled.
    ui->comboBox->setStyleSheet(
        QStringLiteral("QComboBox{background-color:rgb(15,15,15);border:1px solid rgb(204,204,204);"
                       "border-radius:%3px;color:rgb(204,204,204);padding-left:%1px;}"
                       "QComboBox:drop-down{border-style:none;padding-right:%1px;}"
                       "QComboBox::down-arrow{image:url(:/image/drop_down_arrow1.png);width:%4px;}"
                       "QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);width:%4px;}"
                       "QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(15,15,15);}"
                       "QComboBox QAbstractItemView::item{min-height:%2px;}")
            .arg(WidgetStyle::scaledNumber(3), WidgetStyle::scaledNumber(20), WidgetStyle::scaledNumber(2),
                 WidgetStyle::scaledNumber(7)));
    // The drop-down list gets its own view so that its rows can be styled and given a font apart
    // from the closed box. setView hands its ownership to the combo box.
    auto *view = new QListView(this);
    view->setStyleSheet(QStringLiteral("QListView{border:0px solid gray;outline:0px;}"
                                       "QListView::Item{color:rgb(204,204,204);background-color:rgb(33,33,33);"
                                       "padding-left:%1px;}"
                                       "QListView::item:selected{color:rgb(255,90,50);background-color:rgb(33,33,33);}")
                            .arg(WidgetStyle::scaledNumber(2)));
    ui->comboBox->setView(view);

    const QFont font = WidgetStyle::uiFont(11);
    ui->labTitle2->setFont(font);
    view->setFont(font);
    ui->comboBox->setFont(font);
    // The title shares the pop-up's fixed width with the swatch and the row's
    // margins; a longer translation gets a smaller or narrower font, not cut.
    FitFont::fit(ui->labTitle1, ui->labTitle1->text(), scaled(110 - 2 * 6 - 11 - 3), 11);
}

OnboardItem::~OnboardItem()
{
    delete ui;
}

void OnboardItem::setTitle(const QString &title, const QColor &color)
{
    ui->labTitle2->setText(title);
    ui->labColor->setStyleSheet(swatchStyle(color));
}

void OnboardItem::setConfigs(const QList<DeviceConfig> &profiles, int current)
{
    // Kept for on_comboBox_activated, which looks the chosen entry up here; list and copy must be
    // replaced together.
    slotProfiles = profiles;
    ui->comboBox->clear();
    ui->comboBox->addItem(languageText(QStringLiteral("nothing")));
    int selected = 0;
    // With profiles numbered 4, 7 and 9 and current 7, the match is at i = 1 and entry 2 is
    // selected. A current of 0 means no profile and leaves entry 0 selected.
    for (int i = 0; i < slotProfiles.size(); ++i) {
        ui->comboBox->addItem(slotProfiles.at(i).name);
        if (current != 0 && slotProfiles.at(i).index == current)
            selected = i + 1;
    }
    // Selecting by code does not emit activated, so filling the list reports no choice.
    ui->comboBox->setCurrentIndex(selected);
}

void OnboardItem::on_comboBox_activated(int index)
{
    // Entry 0 has no profile behind it, so it is answered before the entry is turned into a list
    // position.
    if (index == 0) {
        emit indexChanged(0);
        return;
    }
    // Only the user's own choice counts, and only for a profile still listed.
    const int position = index - 1;
    // In a list numbered 4, 7 and 9, entry 2 gives position 1 and reports 7: the profile's number
    // goes out, not its place in the list.
    if (position >= 0 && position < slotProfiles.size() && ui->comboBox->hasFocus())
        emit indexChanged(slotProfiles.at(position).index);
}
