#include "widget/weblink.h"

#include "platform/urlopener.h"
#include "widget/popup/mmessagebox.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace WebLink {

Opener opener = &UrlOpener::open;

void open(QWidget *owner, const QString &address)
{
    // The handler answers later; the page or the about box may be gone by
    // then, and the warning then stands on its own.
    const QPointer<QWidget> guard(owner);
    opener(QUrl(address), [guard, address](bool opened) {
        if (opened)
            return;
        qWarning().noquote() << "no web browser opened" << address << "- the user is told";
        MMessageBox::showWarning(guard.data(), QStringLiteral("noBrowser"));
    });
}

} // namespace WebLink
