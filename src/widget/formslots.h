#pragma once
// What a form's setupUi does last: every slot of `owner` named
// on_<object>_<signal> is connected to that signal of the child of that name,
// by the toolkit's own rules (the first such child, in the order of
// QObject::findChildren with the owner last, that has the signal; failing an
// exact one, the first signal of the name whose parameters begin with the
// slot's; the same warning when none is found). The children are looked up
// by name once, not once per slot: on a window of thousands of widgets that
// was a noticeable part of a start. A form whose class calls this says
// connectslotsbyname="false".

class QObject;

namespace FormSlots {

void connectByName(QObject *owner);

} // namespace FormSlots
