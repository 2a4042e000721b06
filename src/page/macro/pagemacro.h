#pragma once
// The macro editor page (placeholder until the page itself is built). The
// record entry points the window calls are noted, in order, in `calls`
// (kept in memory only: recorded keys are never logged).

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/keyrecords.h"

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
    void refreshMacroList() { calls.append(QStringLiteral("refreshMacroList")); }
    void setLanguage() {}
    void setScale() {}
    void recordKeyEvent(const QString &type, Key key, const QString &state);
    void recordMouseEvent(const QString &type, const QString &name, int code, const QString &state);
    void setEditKey(Key key) { calls.append(QStringLiteral("setEditKey ") + key.name); }
    void restartDelayTimer() { calls.append(QStringLiteral("restartDelayTimer")); }

    QStringList calls;

signals:
    void recordStart(QString type);
    void recordStop();
};
