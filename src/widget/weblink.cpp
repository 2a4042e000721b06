#include "widget/weblink.h"

#include "widget/popup/mmessagebox.h"

#include <QDesktopServices>

namespace WebLink {

std::function<bool(const QUrl &)> opener = &QDesktopServices::openUrl;

void open(QWidget *owner, const QString &address)
{
    if (!opener(QUrl(address)))
        MMessageBox::showWarning(owner, QStringLiteral("noBrowser"));
}

} // namespace WebLink
