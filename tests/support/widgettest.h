#pragma once
// Helpers of the widget tests: finding a form's parts by object name, loading
// a fixture language file, comparing shown pictures, counting painted strokes
// and saving screenshots for a person to look at (drawn on the application's
// dark background, saved as tests/screenshots/<name>.png under the build folder).

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QListView;
class QPushButton;

namespace QuorTest {

// The child of `owner` with this object name; the test stops when there is none.
template<class T>
T *part(const QObject *owner, const char *name)
{
    T *found = owner->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The text of the button or label of that name; the test stops when there is none.
QString textOf(const QObject *owner, const char *name);

// The texts of the labels of every message box open on `owner`, box after box.
QStringList messageBoxTexts(const QWidget *owner);

// What a user's click on a row does: the row becomes current and the view emits clicked.
void pick(QListView *view, int row);

// The colour a button's style fills it with.
QColor buttonColour(QPushButton *button);

// Data rows of a test run at the UI scale factors 1.0 and 1.5 (column "factor", float).
void addFactorRows();

// Data rows of a test run with no language file and with the Chinese and
// Korean ones (column "file", the file's path; empty for none).
void addLanguageFileRows();

// Back to scale 1.0 and no language file, as the program starts.
void resetScaleAndLanguage();

// Makes the language file at `path` current; an empty path leaves none.
void useLanguageFile(const QString &path);

// Makes the program's own language `code` ("en", "zh", ...) current, file and code.
void useLanguage(const QString &code);

// Makes tests/fixtures/language/<file> the current language file.
void useLanguageFixture(const QString &file);

// True when the label shows exactly the picture of `resource`.
bool showsPicture(const QLabel *label, const QString &resource);

// Saves the widget (a child or a translucent window) on a dark background and
// returns the file's path.
QString saveScreenshot(QWidget *widget, const QString &name);

// The picture saveScreenshot made of `widget`, and the part of it that
// shows `child`.
QImage screenshotImage(QWidget *widget, const QString &name);
QImage partOf(const QImage &shot, QWidget *widget, const QWidget *child);
// How many pixels of `image` lie within `tolerance` of `colour` in each channel.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 24);

// The object names of the shown labels and buttons under `root` whose text
// is wider or taller than the widget shows it (a word-wrapped label counts by
// its height): each name a text a person sees cut.
QStringList cutTexts(const QWidget *root);

// Counts the runs of pixels of exactly `colour` along a row or a column of an
// image: the number of separate strokes a line of painting crosses.
int countRuns(const QImage &image, const QColor &colour, int row, int column = -1);

} // namespace QuorTest
