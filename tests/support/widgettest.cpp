/*
 * Lets tests read, drive, photograph and measure widgets, and switch the global scale and language
 * they are built with. A screenshot goes through a PNG on disk; the image helpers then work on
 * plain pixels and know nothing of widgets, apart from the one that cuts out a child's rectangle.
 * The search for cut text paints nothing: it compares font metrics or the label's own size wishes
 * with the room the widget has. The language helpers share one owned global object, which each of
 * them deletes before putting another in its place.
 */
#include "widgettest.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "widget/popup/mmessagebox.h"
#include "quortest.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace QuorTest {

QString textOf(const QObject *owner, const char *name)
{
    // Looked up as a plain QObject because the name may belong to a button or a label; the casts
    // below tell which.
    QObject *o = owner->findChild<QObject *>(QLatin1String(name));
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    qFatal("no text on %s", name);
    return {};
}

QStringList messageBoxTexts(const QWidget *owner)
{
    QStringList texts;
    for (const MMessageBox *box : owner->findChildren<MMessageBox *>()) {
        // Boxes that were closed but not yet deleted are still children of the owner, so only
        // visible ones count.
        if (!box->isVisible())
            continue;
        for (const QLabel *label : box->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

void pick(QListView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    // Changing the current index does not emit clicked, so the signal a real click gives is sent
    // by hand.
    emit view->clicked(index);
}

QColor buttonColour(QPushButton *button)
{
    // A style sheet reaches the palette when the widget is polished, which otherwise happens as
    // late as its first show.
    button->ensurePolished();
    return button->palette().brush(QPalette::Window).color();
}

void addFactorRows()
{
    QTest::addColumn<float>("factor");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.5") << 1.5f;
}

void addLanguageFileRows()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QString();
    QTest::newRow("Chinese") << ":/language/language_zh.ini";
    QTest::newRow("Korean") << ":/language/language_kr.ini";
}

void resetScaleAndLanguage()
{
    scaleFactor = 1.0f;
    delete languageSettings;
    languageSettings = nullptr;
}

void useLanguageFile(const QString &path)
{
    // The old object is destroyed first, so a pointer to it taken earlier must not be used after
    // this call.
    delete languageSettings;
    languageSettings = path.isEmpty() ? nullptr : new LanguageSettings(path);
}

void useLanguage(const QString &code)
{
    useLanguageFile(QStringLiteral(":/language/language_%1.ini").arg(code));
    // useLanguageFile leaves the code alone, so it is set here to keep file and code in step.
    languageCode = code;
}

void useLanguageFixture(const QString &file)
{
    delete languageSettings;
    languageSettings = new LanguageSettings(fixture(QStringLiteral("language/") + file));
}

bool showsPicture(const QLabel *label, const QString &resource)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    // Two null images compare equal, so without the first test an empty label would match a
    // resource that failed to load.
    return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // Top-level windows get the pages' dark background; translucent ones stay
    // see-through and are laid on it below.
    if (widget->isWindow() && !widget->testAttribute(Qt::WA_TranslucentBackground)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QColor(15, 15, 15));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    const QPixmap shot = widget->grab();
    QImage out(shot.size(), QImage::Format_RGB32);
    // shot.size() is in device pixels. With the same ratio on both, the picture is laid down pixel
    // for pixel: at ratio 2, a shot 200 pixels wide covers 100 painter units.
    out.setDevicePixelRatio(shot.devicePixelRatio());
    out.fill(QColor(15, 15, 15));
    QPainter painter(&out);
    painter.drawPixmap(0, 0, shot);
    painter.end();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    out.save(path, "PNG");
    return path;
}

QImage screenshotImage(QWidget *widget, const QString &name)
{
    return QImage(saveScreenshot(widget, name));
}

QImage partOf(const QImage &shot, QWidget *widget, const QWidget *child)
{
    // The child must lie below `widget` for mapTo. Its position is in widget units while copy
    // takes image pixels, so the two agree at a device pixel ratio of 1.
    return shot.copy(QRect(child->mapTo(widget, QPoint(0, 0)), child->size()));
}

int pixelsNear(const QImage &image, const QColor &colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The whole condition is a bool, adding 1 or 0. With a tolerance of 24, a wanted red
            // of 100 accepts 76 to 124, ends included.
            count += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return count;
}

namespace {

// True when a line of plain text laid out in `room` with `alignment` keeps
// its ink inside, give or take the antialiased fringe of a pixel. Across,
// the bearings of its first and last glyphs count, so a glyph's trailing
// blank may be cut, a stroke may not; up and down, the ink of its glyphs.
bool inkFits(const QFont &font, const QString &text, const QSize &room, Qt::Alignment alignment)
{
    // The text must not be empty, since its first and last characters are read below; cutTexts
    // skips empty ones.
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(text);
    qreal start = 0;
    // With an advance of 80 in a room of 100, the text starts at 20 aligned right, at 10 centred
    // and at 0 otherwise. An advance wider than the room gives a negative start.
    if (alignment & Qt::AlignRight)
        start = room.width() - advance;
    else if (alignment & Qt::AlignHCenter)
        start = (room.width() - advance) / 2;
    // A negative left bearing puts ink before the start; a positive one is ignored. On the right,
    // a start of 10, an advance of 92 and a bearing of 3 put the last ink at 99.
    const qreal left = start + qMin<qreal>(0, metrics.leftBearing(text.front()));
    const qreal right = start + advance - metrics.rightBearing(text.back());
    // Centred unless top or bottom is asked for: a room of 20, a height of 16 and an ascent of 12
    // give a baseline of 14. The ink rectangle is relative to that baseline, so its top is usually
    // negative.
    qreal baseline = (room.height() - metrics.height()) / 2 + metrics.ascent();
    if (alignment & Qt::AlignTop)
        baseline = metrics.ascent();
    else if (alignment & Qt::AlignBottom)
        baseline = room.height() - metrics.descent();
    const QRectF ink = metrics.tightBoundingRect(text);
    return left >= -1 && right <= room.width() + 1 && baseline + ink.top() >= -1
        && baseline + ink.bottom() <= room.height() + 1;
}

} // namespace

QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Visible means shown with all its parents, so a root that was never shown yields an empty
        // list.
        if (!widget->isVisible())
            continue;
        QString text;
        bool fits = true;
        if (auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            const QRect room = label->contentsRect();
            if (text.isEmpty())
                continue;
            // Such text is not one plain line, so the label's own layout is asked. A wrapped label
            // is given its present width, which leaves the height to decide.
            if (label->wordWrap() || Qt::mightBeRichText(text) || text.contains(QLatin1Char('\n'))) {
                const QSize needed = label->wordWrap() ? QSize(room.width(), label->heightForWidth(room.width()))
                                                       : label->sizeHint();
                fits = needed.width() <= label->width() && needed.height() <= label->height();
            } else {
                fits = inkFits(label->font(), text, room.size(), label->alignment());
            }
        } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            if (qobject_cast<const QPushButton *>(widget)) {
                fits = inkFits(widget->font(), text, widget->size(), Qt::AlignCenter);
            } else {
                // A check box or radio button: the text beside its indicator.
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = text;
                const bool radio = qobject_cast<const QRadioButton *>(widget);
                // What the style gives beyond the widget's edge is never painted, so it is cut off
                // before measuring. Any button that is neither a push button nor a radio button is
                // measured as a check box.
                const QRect contents = widget->style()
                                           ->subElementRect(radio ? QStyle::SE_RadioButtonContents
                                                                  : QStyle::SE_CheckBoxContents,
                                                            &option, widget)
                                           .intersected(widget->rect());
                fits = inkFits(widget->font(), text, contents.size(), Qt::AlignLeft | Qt::AlignVCenter);
            }
        } else {
            continue;
        }
        if (!fits)
            cut << QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
    }
    return cut;
}

int countRuns(const QImage &image, const QColor &colour, int row, int column)
{
    // A column of 0 or more selects the vertical scan, and `row` is then ignored.
    const bool alongRow = column < 0;
    const int length = alongRow ? image.width() : image.height();
    int runs = 0;
    bool inside = false;
    for (int i = 0; i < length; ++i) {
        const QColor pixel = alongRow ? image.pixelColor(i, row) : image.pixelColor(column, i);
        const bool match = pixel.rgb() == colour.rgb();
        // A run counts at its first matching pixel: match, match, other, match gives 2. rgb()
        // leaves alpha out of the comparison.
        if (match && !inside)
            ++runs;
        inside = match;
    }
    return runs;
}

} // namespace QuorTest
