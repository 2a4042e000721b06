#include "widget/pictureonpolish.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVariant>

namespace {

const char PathProperty[] = "pixmapOnPolish";

void load(QLabel *label)
{
    const QString path = label->property(PathProperty).toString();
    label->setProperty(PathProperty, QVariant());
    if (path.isEmpty())
        return;
    if (label->pixmap(Qt::ReturnByValue).isNull())
        label->setPixmap(QPixmap(path));
}

class Loader : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            watched->removeEventFilter(this);
            load(static_cast<QLabel *>(watched));
        }
        return false;
    }
};

Loader &loader()
{
    static Loader instance;
    return instance;
}

} // namespace

namespace PictureOnPolish {

void watch(QWidget *form)
{
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->property(PathProperty).isValid())
            continue;
        if (label->testAttribute(Qt::WA_WState_Polished))
            load(label);
        else
            label->installEventFilter(&loader());
    }
}

} // namespace PictureOnPolish
