#pragma once
// The pages' file choosers. Tests answer them through `FileDialog::answer`
// instead of a dialog on screen.

#include <QString>

#include <functional>

class QWidget;

namespace FileDialog {

enum Kind { Open, Save };

// When set, asked in place of every dialog: the chosen path, or empty for a
// cancelled one.
extern std::function<QString(Kind kind, const QString &caption, const QString &filter)> answer;

// A modal file chooser for an existing file; empty when cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
// The save chooser; the path is returned as typed, empty when cancelled.
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

} // namespace FileDialog
