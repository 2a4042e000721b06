// Recording a macro from the key and button events the main window routes
// here while the record mode "macro" is set.

#include "page/macro/pagemacro.h"

#include "ui_pagemacro.h"

#include "core/global.h"

#include <QHideEvent>

namespace {
constexpr int MaxDelay = 60000;
} // namespace

void PageMacro::on_btnRecord_clicked()
{
    if (recording) {
        stopRecording();
        return;
    }
    if (!hasMacro())
        return;
    // Presses held before this recording never get their release recorded.
    heldTags.clear();
    recording = true;
    firstEvent = true;
    ui->btnRecord->setIcon(QIcon(QStringLiteral(":/image/macro_record3.png")));
    ui->btnRecord->setText(QStringLiteral("    %1").arg(languageText(QStringLiteral("record2"))));
    for (QWidget *w : {ui->btnInset, ui->btnClear, ui->btnDelete, ui->btnUp, ui->btnDown})
        w->setEnabled(false);
    emit recordStart(QStringLiteral("macro"));
}

void PageMacro::stopRecording()
{
    recording = false;
    ui->btnRecord->setIcon(QIcon(recordHovered ? QStringLiteral(":/image/macro_record2.png")
                                               : QStringLiteral(":/image/macro_record1.png")));
    ui->btnRecord->setText(QStringLiteral("    %1").arg(languageText(QStringLiteral("record1"))));
    for (QWidget *w : {ui->btnInset, ui->btnClear, ui->btnDelete, ui->btnUp, ui->btnDown})
        w->setEnabled(true);
    emit recordStop();
    saveMacros();
    markEdited();
}

// The window drops the capture when the page leaves the screen: a recording
// whose events no longer arrive ends here as a second click would end it.
void PageMacro::hideEvent(QHideEvent *event)
{
    if (recording)
        stopRecording();
    QWidget::hideEvent(event);
}

void PageMacro::restartEventTimer()
{
    eventStart = clockMs();
}

qint64 PageMacro::elapsedSinceEvent() const
{
    return eventStart < 0 ? 0 : clockMs() - eventStart;
}

void PageMacro::recordKeyEvent(const QString &type, Key key, const QString &state)
{
    MacroEvent event;
    event.type = type;
    event.name = key.name;
    event.keyCode = key.vkCode;
    event.state = state;
    recordEvent(event);
}

void PageMacro::recordMouseEvent(const QString &type, const QString &name, int keyCode, const QString &state)
{
    // The click on the record button itself is no part of the macro.
    if (recordHovered) {
        ui->listView2->scrollToBottom();
        return;
    }
    MacroEvent event;
    event.type = type;
    event.name = name;
    event.keyCode = keyCode;
    event.state = state;
    recordEvent(event);
}

// An event is kept only while the macro keeps room for the releases of every
// press still held, so the limit never leaves a key held for ever on playback.
bool PageMacro::roomFor(const MacroEvent &event) const
{
    const bool down = event.state == QLatin1String("down");
    int heldAfter = heldTags.size();
    if (down && !heldTags.contains(event.keyCode))
        ++heldAfter;
    else if (!down && heldTags.contains(event.keyCode))
        --heldAfter;
    return macroList.at(currentMacro).events.size() + 1 + heldAfter <= MaxMacroEvents;
}

void PageMacro::recordEvent(MacroEvent event)
{
    if (recording && hasMacro() && roomFor(event)) {
        if (ui->radioDelay1->isChecked()) {
            event.delay = firstEvent ? 0 : int(qMin<qint64>(elapsedSinceEvent(), MaxDelay));
            firstEvent = false;
        } else if (ui->radioDelay2->isChecked()) {
            event.delay = 0;
        } else {
            event.delay = qBound(0, ui->editDelay1->text().toInt(), MaxDelay);
        }
        if (event.state == QLatin1String("down")) {
            event.tag = nextMacroTag();
            heldTags.insert(event.keyCode, event.tag);
        } else if (heldTags.contains(event.keyCode)) {
            event.tag = heldTags.take(event.keyCode);
        } else {
            // A release whose press was not recorded pairs with nothing.
            event.tag = nextMacroTag();
        }
        macro().events.append(event);
        appendEventRow(event);
    }
    ui->listView2->scrollToBottom();
}
