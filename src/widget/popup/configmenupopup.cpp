/*
 * Fills the menu from one table, m_entries, whose rows tie a label to its caption key and to the
 * type it reports. The constructor captions, styles and filters the labels from it, and
 * eventFilter() looks a press up in it, so a new entry needs a row there and a label in the form.
 * setType() fits the visible entries and the height to the tab.
 */
#include "widget/popup/configmenupopup.h"
#include "ui_configmenupopup.h"

#include "core/global.h"
#include "widget/popup/menuentry.h"
#include "widget/widgetstyle.h"

ConfigMenuPopUp::ConfigMenuPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ConfigMenuPopUp)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closed without a choice (click outside, Escape), it is freed all the same.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(scaledSize(55, 120));

    // The reset entry's caption has its own key: "reset" holds another text.
    m_entries = {
        {ui->labCreate, QStringLiteral("create"), QStringLiteral("create")},
        {ui->labRename, QStringLiteral("rename"), QStringLiteral("rename")},
        {ui->labDelete, QStringLiteral("delete"), QStringLiteral("delete")},
        {ui->labImport, QStringLiteral("import"), QStringLiteral("import")},
        {ui->labExport, QStringLiteral("export"), QStringLiteral("export")},
        {ui->labReset, QStringLiteral("reset1"), QStringLiteral("reset")},
    };
    const QFont font = WidgetStyle::uiFont(11);
    const QString style = QStringLiteral("QLabel{color:rgb(204,204,204);padding-left:%1px;}"
                                         "QLabel:hover{color:rgb(255,90,50);}")
                              .arg(WidgetStyle::scaledNumber(4));
    for (const Entry &entry : qAsConst(m_entries)) {
        entry.label->installEventFilter(this);
        entry.label->setText(languageText(entry.captionKey));
        entry.label->setFont(font);
        entry.label->setStyleSheet(style);
    }
}

ConfigMenuPopUp::~ConfigMenuPopUp()
{
    delete ui;
}

void ConfigMenuPopUp::setType(const QString &type)
{
    if (type == QLatin1String("zdy")) {
        // Six entries share the 120 units, 20 each; without the reset five are left, hence 100
        // below.
        resize(scaledSize(55, 120));
        ui->labReset->show();
    } else if (type == QLatin1String("light")) {
        resize(scaledSize(55, 100));
        ui->labReset->hide();
    }
}

bool ConfigMenuPopUp::eventFilter(QObject *watched, QEvent *event)
{
    const QString type = MenuEntry::pressedType(m_entries, watched, event);
    // An empty type means that this event chooses nothing and simply passes through.
    if (!type.isEmpty()) {
        emit itemClicked(type);
        close();
        // Deletion waits for the event loop, as the call below still uses the menu and the pressed
        // label.
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}
