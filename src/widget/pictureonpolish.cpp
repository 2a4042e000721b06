/*
 * Loads pictures late: watch() picks the children of a form that carry a path property, loads
 * those already polished and puts one shared event filter on the others. At a widget's Polish
 * event the filter detaches itself and calls the same load(). Reading the path removes the
 * property, so a path is used once.
 */
#include "widget/pictureonpolish.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVariant>

namespace {

const char PixmapProperty[] = "pixmapOnPolish";
const char IconProperty[] = "iconOnPolish";

bool namesPicture(const QWidget *widget)
{
    return widget->property(PixmapProperty).isValid() || widget->property(IconProperty).isValid();
}

QString takePath(QWidget *widget, const char *property)
{
    const QString path = widget->property(property).toString();
    // An invalid QVariant removes a dynamic property, so namesPicture() no longer picks this
    // widget if watch() runs over the form again.
    widget->setProperty(property, QVariant());
    return path;
}

void load(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QString path = takePath(label, PixmapProperty);
        if (!path.isEmpty() && label->pixmap(Qt::ReturnByValue).isNull())
            label->setPixmap(QPixmap(path));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        const QString path = takePath(button, IconProperty);
        if (!path.isEmpty() && button->icon().isNull())
            button->setIcon(QIcon(path));
    }
}

class Loader : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            watched->removeEventFilter(this);
            load(static_cast<QWidget *>(watched));
        }
        // The event is passed on, as the widget still has its own polishing to do.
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
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!namesPicture(widget))
            continue;
        if (widget->testAttribute(Qt::WA_WState_Polished))
            load(widget);
        else
            widget->installEventFilter(&loader());
    }
}

} // namespace PictureOnPolish
