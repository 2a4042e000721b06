/*
 * Changes letter spacing on a copy of the widget's font and sets it back; an unlisted language
 * code returns before that.
 */
#include "widget/letterspacing.h"

#include "core/global.h"

#include <QWidget>

void applyLetterSpacing(QWidget *widget, int spacing)
{
    int value;
    if (languageCode == QLatin1String("zh"))
        value = 1;
    else if (languageCode == QLatin1String("en"))
        value = spacing;
    else
        return;
    QFont font = widget->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, value);
    widget->setFont(font);
}
