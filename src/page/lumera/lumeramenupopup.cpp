/*
 * Builds a popup of six captioned labels and turns a press on one into itemClicked. The
 * constructor ties each label to its type and routes the label's events through eventFilter, which
 * reports the choice and closes the menu.
 */
#include "page/lumera/lumeramenupopup.h"
#include "ui_lumeramenupopup.h"

#include "core/global.h"
#include "widget/popup/menuentry.h"
#include "widget/widgetstyle.h"

LumeraMenuPopUp::LumeraMenuPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LumeraMenuPopUp)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A menu dismissed by a click outside would otherwise stay as a hidden child.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(scaledSize(55, 120));

    // Filled after setupUi, which creates the labels these entries point to.
    m_entries = {
        {ui->labCreate, QStringLiteral("create")}, {ui->labRaname, QStringLiteral("rename")},
        {ui->labImport, QStringLiteral("import")}, {ui->labExport, QStringLiteral("export")},
        {ui->labCopy, QStringLiteral("copy")},     {ui->labDelete, QStringLiteral("delete")},
    };
    const QFont font = WidgetStyle::uiFont(11);
    const QString style = QStringLiteral("QLabel{color:rgb(204,204,204);padding-left:%1px;}"
                                         "QLabel:hover{color:rgb(255,90,50);}")
                              .arg(WidgetStyle::scaledNumber(4));
    for (const Entry &entry : qAsConst(m_entries)) {
        entry.label->setText(languageText(entry.type));
        entry.label->setFont(font);
        entry.label->setStyleSheet(style);
        // QLabel has no click signal, so presses are caught by watching its events.
        entry.label->installEventFilter(this);
    }
}

LumeraMenuPopUp::~LumeraMenuPopUp()
{
    // Frees only the form's struct of pointers; the labels are children and go with the widget.
    delete ui;
}

bool LumeraMenuPopUp::eventFilter(QObject *watched, QEvent *event)
{
    const QString type = MenuEntry::pressedType(m_entries, watched, event);
    if (!type.isEmpty()) {
        // Emitted before closing, so directly connected slots run while the menu still exists.
        // Deletion waits for the event loop, which keeps the base call below valid, and asking for
        // it twice is harmless.
        emit itemClicked(type);
        close();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}
