// The whole window as a user walks through it: every page and tab with each
// fixture device, at the UI scales 1.0 and 1.5. Each device picture, key
// button, mouse button label and list row shown lies inside the window and under no other shown
// widget but its own parents and children, so a click on it reaches it; each
// picture's photograph shows whole and at its own size; the
// keyboard's overlapping zone tabs show their whole text in the part of each
// tab the others leave, in every language, and a click there chooses that tab.
// The about box's texts show whole in every language at both scales.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"
#include "simtest.h"
#include "windowparts.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "manager/dmmanager.h"
#include "page/home/pagehome.h"
#include "widget/popup/aboutdialog.h"
#include "widget/item/featureitem.h"
#include "widget/picture/devicehandset.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

using namespace SimHid;

namespace {

// A shown widget in the order the window paints them: a later one lies over
// an earlier one unless it is one of that one's children.
struct Painted
{
    QWidget *widget;
    QRect rect;      // in window coordinates
    QRect clipped;   // the part its parents leave in view
    int last;        // the paint position of its last child
};

void collect(QWidget *root, QWidget *widget, const QRect &clip, QVector<Painted> &out)
{
    const QRect rect(widget->mapTo(root, QPoint(0, 0)), widget->size());
    const int at = out.size();
    out.append({widget, rect, rect & clip, at});
    for (QObject *child : widget->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->isVisible() && !w->isWindow())
            collect(root, w, out.at(at).clipped, out);
    }
    out[at].last = out.size() - 1;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        name += QLatin1Char('"') + button->text() + QLatin1Char('"');
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

// The controls a user must reach: the device pictures, key buttons and
// button labels, and the rows of the lists that a user cannot scroll to
// some other way.
bool mustBeReachable(const QWidget *w, const QHash<const QWidget *, const QAbstractItemView *> &rows)
{
    if (qobject_cast<const KeyButton *>(w) || qobject_cast<const DeviceKeyboard *>(w)
        || qobject_cast<const DeviceMouse *>(w) || qobject_cast<const DeviceHandset *>(w))
        return true;
    const QAbstractItemView *view = rows.value(w);
    if (!view)
        return false;
    if (view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return true;
    // A scrolling list: the rows in its view now.
    const QRect inView(w->mapTo(view->viewport(), QPoint(0, 0)), w->size());
    return view->viewport()->rect().contains(inView);
}

// A device picture's photograph: keys and labels lie over it on purpose, but
// its parents must show it whole and at its own size.
bool isPhotograph(const QWidget *w)
{
    const QWidget *picture = w->parentWidget();
    while (picture && !qobject_cast<const DeviceKeyboard *>(picture) && !qobject_cast<const DeviceMouse *>(picture)
           && !qobject_cast<const DeviceHandset *>(picture))
        picture = picture->parentWidget();
    return picture && w->objectName() == QLatin1String("labImage");
}

// The faults of one state of the window, one line each.
QStringList coveredOrCut(QWidget *window)
{
    QHash<const QWidget *, const QAbstractItemView *> rows;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (QWidget *row = view->indexWidget(view->model()->index(r, 0)))
                rows.insert(row, view);
        }
    }
    QVector<Painted> painted;
    collect(window, window, window->rect(), painted);
    QStringList faults;
    for (int i = 0; i < painted.size(); ++i) {
        const Painted &target = painted.at(i);
        if (target.rect.isEmpty())
            continue;
        const bool photograph = isPhotograph(target.widget);
        if (!photograph && !mustBeReachable(target.widget, rows))
            continue;
        if (target.clipped != target.rect) {
            faults << QStringLiteral("%1 cut: %2 of %3")
                          .arg(describe(target.widget))
                          .arg(text(target.clipped), text(target.rect));
            continue;
        }
        if (photograph) {
            // A photograph of fixed size that its picture's layout squeezes
            // is drawn short, the same fault as cut.
            const QSize fixed = target.widget->minimumSize();
            if (target.rect.width() < fixed.width() || target.rect.height() < fixed.height())
                faults << QStringLiteral("%1 squeezed: %2 of %3x%4")
                              .arg(describe(target.widget), text(target.rect))
                              .arg(fixed.width())
                              .arg(fixed.height());
            continue;
        }
        for (int j = target.last + 1; j < painted.size(); ++j) {
            const Painted &over = painted.at(j);
            if (over.widget->testAttribute(Qt::WA_TransparentForMouseEvents) || !over.clipped.intersects(target.rect))
                continue;
            faults << QStringLiteral("%1 under %2").arg(describe(target.widget), describe(over.widget));
            break;
        }
    }
    return faults;
}

// Where the tab's text is drawn, in the tab's coordinates: the pixels that
// differ from its most common colour.
QRect inkOf(QWidget *tab)
{
    const QImage image = tab->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(ground)) + qAbs(qGreen(p) - qGreen(ground)) + qAbs(qBlue(p) - qBlue(ground));
            if (d > 90)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Each shown zone tab's text lies in the part of it no later tab covers; a
// click on the middle of that text chooses the tab.
QStringList zoneTabFaults(QWidget *strip, const QString &language)
{
    QStringList faults;
    QList<QPushButton *> tabs;
    for (QObject *child : strip->children()) {
        auto *tab = qobject_cast<QPushButton *>(child);
        if (tab && tab->isVisible())
            tabs << tab;
    }
    for (int i = 0; i < tabs.size(); ++i) {
        QPushButton *tab = tabs.at(i);
        const QRect ink = inkOf(tab).translated(tab->pos());
        if (ink.isEmpty()) {
            faults << QStringLiteral("%1 %2: no text shown").arg(language, tab->objectName());
            continue;
        }
        for (int j = i + 1; j < tabs.size(); ++j) {
            if (tabs.at(j)->geometry().intersects(ink))
                faults << QStringLiteral("%1 %2: text under %3").arg(language, describe(tab), tabs.at(j)->objectName());
        }
    }
    return faults;
}

// The part of a widget its parents leave in view, in its own coordinates.
QRect visiblePart(QWidget *w)
{
    QWidget *window = w->window();
    const QPoint origin = w->mapTo(window, QPoint(0, 0));
    QRect visible(origin, w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        visible &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return visible.translated(-origin);
}

// Each shown label's, button's and check box's text, measured with its font
// and placed as the widget aligns it, lies in the part of the widget that
// shows: no descender or letter cut off.
QStringList cutTexts(QWidget *root, const QString &state)
{
    QStringList faults;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString caption;
        QRect room;
        Qt::Alignment align = Qt::AlignCenter;
        bool wrap = false;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            caption = label->text();
            if (Qt::mightBeRichText(caption)) {
                QTextDocument document;
                document.setHtml(caption);
                caption = document.toPlainText();
            }
            room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
            wrap = label->wordWrap();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            caption = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = caption;
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const bool box = qobject_cast<QCheckBox *>(button);
            room = button->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                                                   &option, button);
            if (box)
                align = Qt::AlignLeft | Qt::AlignVCenter;
        }
        caption.remove(QLatin1Char('&'));
        if (caption.trimmed().isEmpty())
            continue;
        const QFontMetrics metrics = w->fontMetrics();
        QSize need;
        if (wrap) {
            need = metrics.boundingRect(QRect(0, 0, room.width(), 100000), int(align) | Qt::TextWordWrap, caption).size();
        } else {
            // Line by line, as the widgets measure their own size hints.
            const QStringList lines = caption.split(QLatin1Char('\n'));
            for (const QString &line : lines)
                need.setWidth(qMax(need.width(), metrics.horizontalAdvance(line)));
            need.setHeight(metrics.height() * lines.size());
        }
        const QRect drawn = QStyle::alignedRect(w->layoutDirection(), align, need, room);
        const QRect shows = visiblePart(w);
        // A button's text may reach into its padding, never past what shows.
        if (need.width() > room.width() || !shows.contains(drawn))
            faults << QStringLiteral("%1: %2 \"%3\" needs %4x%5, has %6 of which %7 shows")
                          .arg(state, w->objectName(), caption)
                          .arg(need.width())
                          .arg(need.height())
                          .arg(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), text(shows));
    }
    return faults;
}

} // namespace

class TestControlsInView : public QuorTest::SimWindowTest
{
    Q_OBJECT

    QStringList faults;

    void check(const QString &state)
    {
        QCoreApplication::processEvents();
        // Key buttons a keyboard with fewer keys left over are gone by now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString &fault : coveredOrCut(window.get()))
            faults << state + QStringLiteral(": ") + fault;
    }

    void showDevice(QuorTest::WindowParts &parts, const QString &pid)
    {
        emit parts.pageHome->itemClicked(pid);
        QCoreApplication::processEvents();
    }

    // The first shown key or button label of the page.
    static KeyButton *firstKey(QWidget *page)
    {
        for (KeyButton *key : page->findChildren<KeyButton *>()) {
            if (key->isVisible() && key->isEnabled())
                return key;
        }
        return nullptr;
    }

    void walkKeyboard(QuorTest::WindowParts &parts, const QString &pid, bool zoneTabs)
    {
        showDevice(parts, pid);
        QTRY_COMPARE(parts.stackedWidget->currentWidget(), parts.pageKeyboard);
        check(pid + QStringLiteral(" as shown"));
        parts.btnTabCustomize->click();
        check(pid + QStringLiteral(" customize"));
        KeyButton *key = firstKey(parts.pageKeyboard);
        QVERIFY(key);
        key->click();
        QVERIFY(parts.pageKeyboard->findChild<QWidget *>("leftLayout1")->isVisible());
        check(pid + QStringLiteral(" customize, a key chosen"));

        parts.btnTabLight->click();
        check(pid + QStringLiteral(" lighting"));
        if (!zoneTabs)
            return;
        QWidget *strip = parts.pageKeyboard->findChild<QWidget *>("listBtnLayout");
        QVERIFY(strip->isVisible());
        const QStringList &codes = languageCodes();
        for (int language = 0; language < codes.size(); ++language) {
            QMetaObject::invokeMethod(window.get(), "on_comboBox_activated", Q_ARG(int, language));
            for (const char *name : {"btnLight2", "btnLight3", "btnLight1"}) {
                auto *tab = strip->findChild<QPushButton *>(name);
                // Chosen by a click on its text where it shows now.
                const QRect ink = inkOf(tab).translated(tab->pos());
                QWidget *hit = ink.isEmpty() ? nullptr : strip->childAt(ink.center());
                if (hit != tab) {
                    faults << QStringLiteral("%1 %2: a click on its text reaches %3")
                                  .arg(codes.at(language), name, hit ? hit->objectName() : QStringLiteral("nothing"));
                    tab->click();
                } else {
                    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(strip, ink.center()));
                    if (!tab->isChecked())
                        faults << QStringLiteral("%1 %2: not chosen by a click on its text").arg(codes.at(language), name);
                }
                QCoreApplication::processEvents();
                faults << zoneTabFaults(strip, codes.at(language) + QStringLiteral(" with ") + name + " chosen");
            }
        }
        QMetaObject::invokeMethod(window.get(), "on_comboBox_activated", Q_ARG(int, 2));
    }

    static const QStringList &languageCodes()
    {
        static const QStringList codes = {"zh", "tc", "en", "kr"};
        return codes;
    }

    void walkMouse(QuorTest::WindowParts &parts, const QString &pid, const QString &name)
    {
        showDevice(parts, pid);
        QTRY_COMPARE(parts.stackedWidget->currentWidget(), parts.pageMouse);
        QTRY_COMPARE(parts.pageMouse->currentDevice(), name);
        // As it comes up, on the tab the mouse before it was left on.
        check(pid + QStringLiteral(" as shown"));
        parts.btnTabCustomize->click();
        check(pid + QStringLiteral(" customize"));
        KeyButton *label = firstKey(parts.pageMouse);
        QVERIFY(label);
        label->click();
        QVERIFY(parts.pageMouse->findChild<QWidget *>("leftLayout1")->isVisible());
        check(pid + QStringLiteral(" customize, a button chosen"));
        parts.btnTabLight->click();
        check(pid + QStringLiteral(" lighting"));
    }

    void walkHeadset(QuorTest::WindowParts &parts)
    {
        showDevice(parts, QStringLiteral("0301"));
        QTRY_COMPARE(parts.stackedWidget->currentWidget(), parts.pageHandset);
        parts.btnTabCustomize->click();
        auto *dps = parts.pageHandset->findChild<QCheckBox *>("dpsPower");
        for (bool on : {true, false}) {
            if (dps->isChecked() != on)
                dps->click();
            QCOMPARE(parts.pageHandset->findChild<QWidget *>("leftLayout1")->isVisible(), on);
            check(QStringLiteral("0301 customize, DPS ") + (on ? "on" : "off"));
        }
        parts.btnTabLight->click();
        check(QStringLiteral("0301 lighting"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
    }

    void init()
    {
        reset();
        handleMap.clear();
        languageCode = QStringLiteral("en");
        faults.clear();
    }

    void cleanup()
    {
        window.reset();
        reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
        MainWindow::screenDpi = [] { return 96.0; };
        scaleFactor = 1.0f;
    }

    void everyControlInViewAndUncovered_data()
    {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("scale 1.0") << qreal(96) << QSize(1280, 693);
        QTest::newRow("scale 1.5") << qreal(144) << QSize(1920, 1039);
    }

    void everyControlInViewAndUncovered()
    {
        QFETCH(qreal, dpi);
        QFETCH(QSize, windowSize);
        MainWindow::screenDpi = [dpi] { return dpi; };
        plug(productOfKind(QStringLiteral("keyboard"), 0x0140));
        plug(productOfKind(QStringLiteral("keyboard"), 0x0110));
        plug(productOfKind(QStringLiteral("mouse"), 0x0201));
        plug(productOfKind(QStringLiteral("headset"), 0x0301));
        plug(productOfKind(QStringLiteral("dongle"), 0x0D01, 0x0202));
        plug(productOfKind(QStringLiteral("mouse"), 0x0261));
        plug(productOfKind(QStringLiteral("mouse"), 0x0210));
        MainWindow &w = start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.size(), windowSize);
        QuorTest::WindowParts parts(w);
        QTRY_COMPARE(parts.pageMouse->managers().size(), 4);

        walkKeyboard(parts, QStringLiteral("0140"), false);
        walkKeyboard(parts, QStringLiteral("0110"), true);
        // Back to the keyboard without a LIGHTING tab from that tab.
        showDevice(parts, QStringLiteral("0140"));
        check(QStringLiteral("0140 after the 0110's lighting"));
        walkMouse(parts, QStringLiteral("0201"), QStringLiteral("kestro-m1"));
        walkMouse(parts, QStringLiteral("0202"), QStringLiteral("kestro-m2"));
        walkMouse(parts, QStringLiteral("0261"), QStringLiteral("kestro-m6"));
        walkMouse(parts, QStringLiteral("0210"), QStringLiteral("kestro-m10"));
        walkHeadset(parts);
        for (const QString &fault : qAsConst(faults))
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

    void aboutBoxTextsShowWhole_data() { everyControlInViewAndUncovered_data(); }

    // The about box is made anew for each opening, in the language of the moment.
    void aboutBoxTextsShowWhole()
    {
        QFETCH(qreal, dpi);
        QFETCH(QSize, windowSize);
        MainWindow::screenDpi = [dpi] { return dpi; };
        MainWindow &w = start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.size(), windowSize);
        for (int language = 0; language < languageCodes().size(); ++language) {
            QMetaObject::invokeMethod(&w, "on_comboBox_activated", Q_ARG(int, language));
            QMetaObject::invokeMethod(&w, "on_btnMore_clicked");
            QPointer<AboutDialog> about = w.findChild<AboutDialog *>();
            QVERIFY(about);
            QTRY_VERIFY(about->isVisible());
            for (int page = 0; page < 3; ++page) {
                about->setCurrentPage(page);
                QCoreApplication::processEvents();
                faults << cutTexts(about, QStringLiteral("%1 tab %2").arg(languageCodes().at(language)).arg(page));
            }
            about->findChild<QPushButton *>("btnClose")->click();
            QTRY_VERIFY(!about);
        }
        for (const QString &fault : qAsConst(faults))
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }
};

QUOR_TEST_MAIN(TestControlsInView)
#include "tst_controlsinview.moc"
