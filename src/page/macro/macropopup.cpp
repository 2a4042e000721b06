/*
 * Shows four labels as a menu and works through an event filter, because a plain label has no
 * click signal. The constructor gives each label its text and installs the filter; the filter
 * turns a press into a key, emits it and disposes of the menu. A macro row therefore makes a new
 * menu for each opening.
 */
#include "page/macro/macropopup.h"

#include "ui_macropopup.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QMouseEvent>

MacroPopUp::MacroPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MacroPopUp)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(scaledSize(55, 80));

    const QString sheet =
        QStringLiteral("QLabel{color:rgb(204,204,204);padding-left:%1px;}QLabel:hover{color:rgb(255,90,50);}")
            .arg(WidgetStyle::scaledNumber(4));
    const QFont font = WidgetStyle::uiFont(11);
    // These keys pick the texts; the filter below spells the same keys out again, so a new entry
    // needs both places.
    const std::pair<QLabel *, const char *> entries[] = {
        {ui->labRename, "rename"}, {ui->labDelete, "delete"}, {ui->labCopy, "copy"}, {ui->labExport, "export"}};
    for (const auto &[label, key] : entries) {
        label->setText(languageText(QLatin1String(key)));
        label->setFont(font);
        label->setStyleSheet(sheet);
        label->installEventFilter(this);
    }
}

MacroPopUp::~MacroPopUp()
{
    delete ui;
}

bool MacroPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QString type;
        if (watched == ui->labRename)
            type = QStringLiteral("rename");
        else if (watched == ui->labDelete)
            type = QStringLiteral("delete");
        else if (watched == ui->labCopy)
            type = QStringLiteral("copy");
        else if (watched == ui->labExport)
            type = QStringLiteral("export");
        if (!type.isEmpty()) {
            emit itemClicked(type);
            close();
            // Deferred, since the press is still being delivered to a label that the menu owns.
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}
