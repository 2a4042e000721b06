#pragma once
// The macro editor page (placeholder until the page itself is built). The
// record entry points the window calls are noted, in order, in `calls`, in
// tests only (it would hold recorded keys).

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/keyrecords.h"
#include "page/standin.h"

class PageMacro : public QWidget
{
    Q_OBJECT

public:
    explicit PageMacro(QWidget *parent = nullptr);

    // Numbers of the macros edited since the main window last took them.
    QList<int> editedMacros;
    // Set each time the page writes the macro file.
    bool macrosSaved = false;

    void saveMacros() {}
    void loadMacros() {}
    void reloadMacros() { loadMacros(); }
    void markEdited() {}
    void refreshMacroList() { StandIn::note(calls, QStringLiteral("refreshMacroList")); }
    void setLanguage() {}
    void setScale() {}
    void recordKeyEvent(const QString &type, Key key, const QString &state);
    void recordMouseEvent(const QString &type, const QString &name, int code, const QString &state);
    void setEditKey(Key key) { StandIn::note(calls, QStringLiteral("setEditKey ") + key.name); }
    void restartDelayTimer() { StandIn::note(calls, QStringLiteral("restartDelayTimer")); }

    QStringList calls;

signals:
    void recordStart(QString type);
    void recordStop();
};
