#pragma once
// The macro editor page (placeholder until the page itself is built).

#include <QList>
#include <QString>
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
    void refreshMacroList() {}
    void setLanguage() {}
    void setScale() {}
    void recordKeyEvent(const QString &, Key, const QString &) {}
    void recordMouseEvent(const QString &, const QString &, int, const QString &) {}
    void setEditKey(Key) {}
    void restartDelayTimer() {}

signals:
    void recordStart(QString type);
    void recordStop();
};
