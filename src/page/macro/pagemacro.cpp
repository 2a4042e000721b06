#include "page/macro/pagemacro.h"

#include <QDebug>

PageMacro::PageMacro(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << "PageMacro created";
}

void PageMacro::recordKeyEvent(const QString &type, Key key, const QString &state)
{
    StandIn::note(calls, QStringLiteral("recordKeyEvent %1 %2 %3").arg(type, key.name, state));
}

void PageMacro::recordMouseEvent(const QString &type, const QString &name, int code, const QString &state)
{
    StandIn::note(calls, QStringLiteral("recordMouseEvent %1 %2 %3 %4").arg(type, name).arg(code).arg(state));
}
