/*
 * Swaps a row between two states: a label with the "more" button, and a text field with OK and
 * cancel buttons. The row's menu sends its choice back here; "rename" opens the field, and the
 * choice then goes on to the page with the row's position. closeEditor() ends editing on OK, on
 * cancel and when the field loses focus. The selected flag decides which background the row
 * returns to.
 */
#include "page/macro/macroitem.h"

#include "ui_macroitem.h"

#include "core/global.h"
#include "page/macro/macropopup.h"
#include "widget/widgetstyle.h"

#include <QDebug>

namespace {
// The selector names itemLayout, so the border and padding don't spread to the widgets inside it.
const QString SelectedLook = QStringLiteral(
    "QWidget#itemLayout{background-color:rgb(15,15,15);border:2px solid rgb(15,15,15);border-radius:5px;"
    "padding:2px 5px;}");
const QString PlainLook = QStringLiteral("QWidget#itemLayout{background:transparent;}");
const QString GreyLabel = QStringLiteral("QLabel{color:rgb(204,204,204);}");
} // namespace

MacroItem::MacroItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MacroItem)
{
    // setupUi also connects the on_..._clicked slots to the buttons by object name, so renaming a
    // slot or a widget cuts the connection without a build error.
    ui->setupUi(this);
    ui->btnEdit->installEventFilter(this);
    ui->lineEdit->installEventFilter(this);
    ui->lineEdit->hide();
    ui->btnLayout->hide();

    ui->layout->setContentsMargins(scaledMargins(0, 4, 0, 3));
    ui->itemLayout->setContentsMargins(scaledMargins(5, 0, 5, 0));
    ui->btnEdit->setFixedSize(scaledSize(14, 14));
    ui->btnEdit->setIconSize(scaledSize(10, 10));
    ui->btnLayout->layout()->setSpacing(int(5 * scaleFactor));
    ui->btnOk->setFixedSize(scaledSize(12, 12));
    ui->btnCancel->setFixedSize(scaledSize(12, 12));
    const QString border = WidgetStyle::scaledNumber(1);
    ui->btnOk->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/macro_ok1.png);border-left:%1px;border-top:%1px;"
                       "border-right:%1px;border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/"
                       "macro_ok2.png)}")
            .arg(border));
    ui->btnCancel->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/macro_cancel1.png);border-left:%1px;border-top:%1px;"
                       "border-right:%1px;border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/"
                       "macro_cancel2.png)}")
            .arg(border));
    const QFont font = WidgetStyle::uiFont(11);
    ui->label->setFont(font);
    ui->lineEdit->setFont(font);
}

MacroItem::~MacroItem()
{
    delete ui;
}

// index is the row in the list, not the macro's own number. The page calls this again after a
// deletion: with row 1 gone, the old row 2 gets index 1.
void MacroItem::setMacro(int index, const Macro &macro)
{
    this->index = index;
    ui->label->setText(macro.name);
    ui->lineEdit->setText(macro.name);
    ui->label->setStyleSheet(GreyLabel);
}

void MacroItem::setSelected(bool selected)
{
    this->selected = selected;
    if (selected) {
        ui->label->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        // The page loads the macro's events on this signal, so selecting a row is more than a
        // change of look. Deselecting sends nothing.
        emit itemSelected(index);
    } else {
        ui->label->setStyleSheet(GreyLabel);
    }
    ui->itemLayout->setStyleSheet(restingLook());
}

QString MacroItem::restingLook() const
{
    return selected ? SelectedLook : PlainLook;
}

bool MacroItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->btnEdit) {
        if (event->type() == QEvent::Enter)
            ui->btnEdit->setIcon(QIcon(QStringLiteral(":/image/def_more2.png")));
        else if (event->type() == QEvent::Leave)
            ui->btnEdit->setIcon(QIcon(QStringLiteral(":/image/def_more1.png")));
    } else if (watched == ui->lineEdit && event->type() == QEvent::FocusOut) {
        on_btnCancel_clicked();
    }
    return QWidget::eventFilter(watched, event);
}

void MacroItem::on_btnEdit_clicked()
{
    QPoint point = mapToGlobal(ui->btnEdit->pos());
    point.ry() += ui->btnEdit->height();
    auto *menu = new MacroPopUp(this);
    menu->move(point);
    menu->show();
    connect(menu, &MacroPopUp::itemClicked, this, &MacroItem::onMacroPopUpItemClicked);
}

void MacroItem::onMacroPopUpItemClicked(QString type)
{
    qDebug() << type;
    if (type == QLatin1String("rename")) {
        ui->label->hide();
        ui->btnEdit->hide();
        ui->lineEdit->show();
        ui->lineEdit->setFocus();
        ui->btnLayout->show();
        const QString background = selected ? QStringLiteral("background-color:rgb(15,15,15);")
                                            : QStringLiteral("background:transparent;");
        ui->itemLayout->setStyleSheet(
            QStringLiteral("QWidget#itemLayout{%1border-image:url(:/image/macro_edit_bg.png);border-left:%2px;"
                           "border-top:%2px;border-right:%2px;border-bottom:%2px;}")
                .arg(background, WidgetStyle::scaledNumber(1)));
    }
    // Goes last: on "delete" the page takes this row out of its list while the signal runs.
    emit itemEdit(index, type);
}

void MacroItem::on_btnOk_clicked()
{
    const QString text = ui->lineEdit->text();
    if (!text.isEmpty()) {
        // The page stores the new name without calling setMacro() again, so the label is updated
        // here. An empty field changes no name.
        ui->label->setText(text);
        emit itemRename(index, text);
    }
    closeEditor();
}

void MacroItem::on_btnCancel_clicked()
{
    closeEditor();
}

void MacroItem::closeEditor()
{
    ui->label->show();
    ui->btnEdit->show();
    // Hiding a field that has the focus can send FocusOut and so enter this method again through
    // the event filter; each step sets a fixed state, so the repeat changes nothing.
    ui->lineEdit->hide();
    ui->btnLayout->hide();
    ui->itemLayout->setStyleSheet(restingLook());
}
