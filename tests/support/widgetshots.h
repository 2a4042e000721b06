#pragma once
// Screenshots of widgets for a person to look at: the widget is drawn on the
// application's dark background and saved as PNG under the build folder
// (tests/screenshots/<name>.png beside the test programs).

#include <QWidget>

namespace QuorTest {

// Saves the widget (a child or a translucent window) on a dark background and
// returns the file's path.
QString saveScreenshot(QWidget *widget, const QString &name);

// Counts the runs of pixels of exactly `colour` along a row or a column of an
// image: the number of separate strokes a line of painting crosses.
int countRuns(const QImage &image, const QColor &colour, int row, int column = -1);

} // namespace QuorTest
