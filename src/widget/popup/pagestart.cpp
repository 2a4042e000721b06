/*
 * Shows and edits the autostart entry through two check boxes, the second of which depends on the
 * first. readAutoLaunch brings the boxes in line with the entry, and the click slots write or
 * remove it. Nothing is cached between clicks except the program path. Apart from that, resizing
 * the tab recomputes the margins around the options.
 */
#include "widget/popup/pagestart.h"
#include "ui_pagestart.h"

#include "core/global.h"
#include "platform/autostart.h"
#include "widget/widgetstyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QPixmap>
#include <QResizeEvent>

PageStart::PageStart(QWidget *parent)
    : QWidget(parent)
    , programPath(QCoreApplication::applicationFilePath())
    , ui(new Ui::PageStart)
{
    ui->setupUi(this);
    ui->mLayout->setAttribute(Qt::WA_StyledBackground);
    ui->horizontalLayout->setContentsMargins(scaledMargins(110, 64, 110, 64));

    const QString style =
        QStringLiteral("QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
                       "QCheckBox:!enabled{color:rgb(102,102,102);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio3.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}"
                       "QCheckBox::indicator:!enabled{width:%1px;height:%1px;image:url(:/image/def_radio5.png);}")
            .arg(WidgetStyle::scaledNumber(11));
    ui->checkBox1->setText(languageText(QStringLiteral("autoLaunch")));
    ui->checkBox2->setText(languageText(QStringLiteral("satrtMin")));
    for (QCheckBox *box : {ui->checkBox1, ui->checkBox2}) {
        box->setFont(WidgetStyle::uiFont(11));
        box->setStyleSheet(style);
    }

    ui->lLayout1->setContentsMargins(scaledMargins(6, 0, 0, 0));
    ui->lLayout1->setSpacing(scaled(2));
    ui->labLine->setFixedSize(scaledSize(12, 24));
    ui->lLayout3->setSpacing(scaled(6));
    ui->labPs->setText(languageText(QStringLiteral("startTip")));
    ui->labPs->setFont(WidgetStyle::uiFont(9));
    ui->labLogo->setFixedSize(scaledSize(70, 48));

    // Comes last because it sets the boxes and the line picture prepared above.
    readAutoLaunch();
}

PageStart::~PageStart()
{
    delete ui;
}

void PageStart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitMargins();
}

// The options sit 110 x 64 in from the tab's edges where the tab holds them
// so. The about box is fixed, and its tab leaves less height than the two
// check boxes and the note need in larger fonts: there the margins give way,
// evenly on both sides, so that no text is squeezed below its own height.
void PageStart::fitMargins()
{
    const QMargins design = scaledMargins(110, 64, 110, 64);
    // The layout's size hint includes its present margins. They are taken off to get the bare
    // content size; otherwise each result would depend on the one before.
    const QMargins now = ui->horizontalLayout->contentsMargins();
    const QSize content = ui->horizontalLayout->sizeHint()
                          - QSize(now.left() + now.right(), now.top() + now.bottom());
    const QSize room = ui->mLayout->size();
    // At scale 1, a room 400 wide with content 300 wide gives (400 - 300) / 2 = 50 on each side.
    // Content 100 wide would give 150 and is held to the design's 110; content wider than the room
    // would give a negative value and is held to 0.
    const int side = qBound(0, (room.width() - content.width()) / 2, design.left());
    const int top = qBound(0, (room.height() - content.height()) / 2, design.top());
    const QMargins fitted(side, top, side, top);
    // Setting margins makes the layout run again, so unchanged values are not set.
    if (fitted != now)
        ui->horizontalLayout->setContentsMargins(fitted);
}

void PageStart::showLine(bool on)
{
    ui->labLine->setPixmap(QPixmap(on ? QStringLiteral(":/image/about_line2.png") : QStringLiteral(":/image/about_line1.png")));
}

void PageStart::readAutoLaunch()
{
    bool present = false;
    const QString command = AutoStart::command(&present);
    // setChecked does not emit clicked, so showing the entry's state never writes it back.
    ui->checkBox1->setChecked(present);
    ui->checkBox2->setEnabled(present);
    showLine(present);
    // The second option has no store of its own: it counts as chosen when the entry's command
    // contains -autorun.
    if (present)
        ui->checkBox2->setChecked(command.contains(QLatin1String("-autorun")));
}

void PageStart::on_checkBox1_clicked(bool checked)
{
    ui->checkBox2->setEnabled(checked);
    showLine(checked);
    // A newly ticked first box writes the entry with the second option off. The branch below
    // clears the second box on unticking, so the two agree when the first is ticked again.
    if (checked) {
        if (!AutoStart::write(programPath, false))
            qDebug() << "PageStart: the autostart entry could not be written";
        return;
    }
    ui->checkBox2->setChecked(false);
    if (!AutoStart::remove())
        qDebug() << "PageStart: the autostart entry could not be removed";
}

void PageStart::on_checkBox2_clicked(bool checked)
{
    // The whole entry is written anew with the option's new value. The box can be clicked only
    // while the first one is ticked, so this does not turn autostart on by itself.
    if (!AutoStart::write(programPath, checked))
        qDebug() << "PageStart: the autostart entry could not be written";
}
