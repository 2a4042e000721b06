// The zone button with its linkage box: the looks follow the checked state,
// the box reports only the user's clicks, and its font follows the language.

#include "quortest.h"
#include "widgettest.h"

#include "core/languagesettings.h"
#include "widget/colour/squarebutton.h"
#include "widget/widgetstyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

using QuorTest::part;
using QuorTest::showsPicture;

namespace {

// These paths go to setIcons() and are then compared with what the icon label shows, so a swap
// between the two would fail the look checks.
const QString Normal = QStringLiteral(":/image/icon_mouse_light2_1.png");
const QString Checked = QStringLiteral(":/image/icon_mouse_light2_2.png");
// The name label's style sheet is compared with this text and the next one character for
// character; even an added space in the widget's rule would fail.
const QString Grey = QStringLiteral("QLabel{color:rgb(204,204,204)}");
const QString Black = QStringLiteral("QLabel{color:rgb(0,0,0)}");

// A zone button as the mouse page's form makes it.
SquareButton *zoneButton(QWidget *parent)
{
    // The parent owns the button, so the cases that use this helper never delete it.
    auto *button = new SquareButton(parent);
    // Without this, Qt ignores setChecked(true) and a click leaves the button unchecked, so the
    // checked look could not be reached.
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{background-color:rgb(102,102,102);color:rgb(204,204,204);"
                                         "border-radius:5px;}QPushButton:checked{background-color:rgb(255,90,50);"
                                         "color:rgb(0,0,0);}"));
    // The size is worked out from the scale in force at this call, so a later change of scale does
    // not reach the button.
    button->setFixedSize(scaledSize(71, 100));
    return button;
}

} // namespace

class TestSquareButton : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each case and each data row, failed ones too, so a scale or language
    // set by one row does not leak into the next.
    void cleanup() { QuorTest::resetScaleAndLanguage(); }

    void looksFollowTheCheckedState()
    {
        QWidget window;
        SquareButton *button = zoneButton(&window);
        auto *icon = part<QLabel>(button, "labIcon");
        auto *name = part<QLabel>(button, "labName");

        // Pictures given to a button that is already checked show the checked look at once.
        button->setChecked(true);
        // The order matters: the button is checked before it has pictures, so setIcons() itself
        // must read the state.
        button->setIcons(Normal, Checked);
        QVERIFY(showsPicture(icon, Checked));
        QCOMPARE(name->styleSheet(), Black);

        // A programmatic setChecked leaves the look to updateLook.
        button->setChecked(false);
        QVERIFY(showsPicture(icon, Checked));
        // The look comes from the argument; here it agrees with the unchecked state set above.
        button->updateLook(false);
        QVERIFY(showsPicture(icon, Normal));
        QCOMPARE(name->styleSheet(), Grey);

        // A user's click checks the button and shows the checked look.
        button->setName(QStringLiteral("LOGO"));
        window.show();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, scaled(20)));
        QVERIFY(button->isChecked());
        QVERIFY(showsPicture(icon, Checked));
        QCOMPARE(name->styleSheet(), Black);
        QCOMPARE(name->text(), QStringLiteral("LOGO"));
        QuorTest::saveScreenshot(&window, QStringLiteral("squarebutton"));
    }

    void linkageBoxReportsOnlyClicks()
    {
        QWidget window;
        SquareButton *button = zoneButton(&window);
        button->setIcons(Normal, Checked);
        auto *box = part<QCheckBox>(button, "checkBox");
        auto *icon = part<QLabel>(button, "labIcon");
        // Both spies are attached before setLinkage() is called, so the count of 0 below covers
        // the programmatic changes too.
        QSignalSpy linkage(button, &SquareButton::linkageChanged);
        QSignalSpy clicked(button, &QPushButton::clicked);

        button->setLinkage(true);
        QVERIFY(button->isLinkage());
        button->setLinkage(false);
        QVERIFY(!button->isLinkage());
        QCOMPARE(linkage.count(), 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken after the window is shown, when the layout has given the box its size. A check box
        // reacts only to hits on its indicator or text, so the point lies 5 pixels from the left
        // edge, at half height.
        const QPoint onBox(box->rect().left() + 5, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
        QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
        QCOMPARE(linkage.count(), 2);
        // The box starts clear, so two clicks set and clear it: the first argument follows the
        // box, while the second is true both times.
        QCOMPARE(linkage.at(0), (QList<QVariant>{true, true}));
        QCOMPARE(linkage.at(1), (QList<QVariant>{false, true}));
        // The box does not click the button, and the look stays.
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!button->isChecked());
        QVERIFY(showsPicture(icon, Normal));
        QCOMPARE(part<QLabel>(button, "labName")->styleSheet(), Grey);
    }

    void scaledParts_data() { QuorTest::addFactorRows(); }

    void scaledParts()
    {
        QFETCH(float, factor);
        // Must come before the button is constructed, as the sizes below are checked with no
        // further call on it.
        scaleFactor = factor;
        SquareButton button;
        auto *box = part<QCheckBox>(&button, "checkBox");
        QCOMPARE(part<QLabel>(&button, "labIcon")->maximumSize(), scaledSize(36, 44));
        // Scaled values are cut, not rounded: at a factor of 1.5, a font of 11 gives 16.5 and so
        // 16 pixels.
        QCOMPARE(part<QLabel>(&button, "labName")->maximumHeight(), int(20 * factor));
        QCOMPARE(box->maximumHeight(), int(22 * factor));
        QCOMPARE(part<QHBoxLayout>(&button, "topLayout")->contentsMargins(), scaledMargins(0, 12, 0, 6));
        const QString side = WidgetStyle::scaledNumber(11);
        // The one arg() call fills both %1 places, so width and height share the same scaled side.
        QVERIFY(box->styleSheet().contains(QStringLiteral("indicator:checked{width:%1px;height:%1px;"
                                                          "image:url(:/image/def_radio3.png)").arg(side)));
        QVERIFY(box->styleSheet().contains(QStringLiteral("indicator:unchecked{width:%1px;height:%1px;"
                                                          "image:url(:/image/def_radio4.png)").arg(side)));
        QCOMPARE(box->font().pixelSize(), int(11 * factor));
        QCOMPARE(part<QLabel>(&button, "labName")->font().pixelSize(), int(11 * factor));
        // Every picture the button and its box name is in the resources.
        for (const char *file : {":/image/def_radio3.png", ":/image/def_radio4.png", ":/image/icon_mouse_light2_1.png",
                                 ":/image/icon_mouse_light2_2.png", ":/image/icon_mouse_light3_1.png",
                                 ":/image/icon_mouse_light3_2.png"})
            QVERIFY2(QFile::exists(QLatin1String(file)), file);
    }

    void boxFontByLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QString>("text");
        // The size is a base times the factor, cut to a whole number: 11 * 1.5 = 16.5 gives 16
        // here, while English starts from 9, so 9 * 1.5 = 13.5 gives 13. The English spacing of -1
        // stays the same at both factors.
        QTest::newRow("zh") << "zh" << 1.5f << 16 << 0.0 << QStringLiteral("灯光联动");
        QTest::newRow("en") << "en" << 1.0f << 9 << -1.0 << QStringLiteral("Synchronize");
        QTest::newRow("en 1.5") << "en" << 1.5f << 13 << -1.0 << QStringLiteral("Synchronize");
        // The rows marked "keeps" expect the size a new button already has, int(11 * factor), with
        // no letter spacing.
        QTest::newRow("tc keeps") << "tc" << 1.5f << 16 << 0.0 << QStringLiteral("燈光連動");
        QTest::newRow("kr keeps") << "kr" << 1.0f << 11 << 0.0 << QStringLiteral("동기화");
    }

    void boxFontByLanguage()
    {
        QFETCH(QString, code);
        QFETCH(float, factor);
        QFETCH(int, pixels);
        QFETCH(qreal, spacing);
        QFETCH(QString, text);
        scaleFactor = factor;
        languageCode = code;
        // The global pointer owns its object, so the old settings are freed before the new ones
        // replace them; the object made here outlives the row.
        delete languageSettings;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(code));
        SquareButton button;
        // Called once scale, language code and settings are all in place, since text and font are
        // both checked against them.
        button.setLanguage();
        auto *box = part<QCheckBox>(&button, "checkBox");
        QCOMPARE(box->text(), text);
        QCOMPARE(box->font().pixelSize(), pixels);
        QCOMPARE(box->font().letterSpacing(), spacing);
        QCOMPARE(box->font().family(), QStringLiteral("Microsoft YaHei UI"));
        languageCode = QStringLiteral("en");
    }
};

QUOR_TEST_MAIN(TestSquareButton)
#include "tst_squarebutton.moc"
