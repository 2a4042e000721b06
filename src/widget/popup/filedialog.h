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
// The save chooser; empty when cancelled. A name typed without an extension
// gets the filter's, so the import chooser lists the file.
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

// "tp" of the filter "*.tp"; empty when the filter names no single extension.
QString filterExtension(const QString &filter);
// `path` with ".<extension>" of the filter added when its file name has no
// extension (no dot) and the filter gives one; else `path` unchanged.
QString withFilterExtension(const QString &path, const QString &filter);

} // namespace FileDialog
