/*
 * Shows or hides a group of widgets together and reads a button's colour from its palette;
 * pointers must not be null.
 */
#include "page/effectpanel.h"

#include <QPalette>
#include <QWidget>

namespace EffectPanel {

void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}

QColor buttonColor(QWidget *button)
{
    button->ensurePolished();
    return button->palette().brush(QPalette::Window).color();
}

} // namespace EffectPanel
