// The forms' slot connections by name make the same connections, and say the
// same things, as the toolkit's own connectSlotsByName.

#include "quortest.h"

#include "logcapture.h"

#include "widget/formslots.h"

#include <QPushButton>
#include <QSlider>

#include <functional>

namespace {

// Holds one case for each matching rule under test: overloads, a name that begins another,
// duplicate names, a slot with fewer arguments than its signal, and slots without a partner. The
// connecting function is passed in, so two instances differ in nothing else.
class Owner : public QWidget
{
    Q_OBJECT

public:
    explicit Owner(const std::function<void(QObject *)> &connect)
    {
        auto button = [this](const char *name, QWidget *parent) {
            auto *b = new QPushButton(parent);
            b->setObjectName(QLatin1String(name));
            b->setCheckable(true);
            return b;
        };
        button("button", this);
        // on_my_button_pressed can be split after "my" or after "my_button". The child "my" has no
        // signal button_pressed, so the search must go on to the other child.
        button("my", this);
        button("my_button", this);
        setObjectName(QStringLiteral("owner"));
        auto *inner = new QWidget(this);
        inner->setObjectName(QStringLiteral("inner"));
        // The two "dup" buttons have different parents, so the slot can note which of them was
        // connected.
        button("dup", inner);
        button("dup", this);
        auto *slider = new QSlider(this);
        slider->setObjectName(QStringLiteral("value"));
        // Has to come last: connecting by name finds only children that already exist and carry
        // their names.
        connect(this);
    }

    QStringList calls;

public slots:
    void on_button_clicked() { calls << QStringLiteral("button clicked()"); }
    void on_button_clicked(bool checked) { calls << QStringLiteral("button clicked(%1)").arg(checked); }
    void on_my_button_pressed() { calls << QStringLiteral("my_button pressed"); }
    void on_dup_clicked() { calls << QStringLiteral("dup clicked ") + sender()->parent()->objectName(); }
    // QSlider has valueChanged(int) but no form without arguments, so this slot connects only
    // through a compatible signal, not an exact match.
    void on_value_valueChanged() { calls << QStringLiteral("value changed"); }
    void on_missing_clicked() { calls << QStringLiteral("missing"); }
    void on_button_noSuchSignal() { calls << QStringLiteral("no such signal"); }
    void onlyANameWithoutPrefix() { calls << QStringLiteral("unprefixed"); }
};

// Clicks and moves everything of `owner`; what its slots noted.
QStringList exercise(Owner &owner)
{
    // The search is recursive and reaches the button in "inner" too. The buttons start unchecked,
    // so one click gives clicked(true), noted as "clicked(1)".
    for (auto *button : owner.findChildren<QPushButton *>()) {
        button->click();
        button->pressed();
    }
    // A new slider stands at 0; setting the value it already has would emit nothing.
    owner.findChild<QSlider *>(QStringLiteral("value"))->setValue(5);
    return owner.calls;
}

} // namespace

class TestFormSlots : public QObject
{
    Q_OBJECT

private slots:
    void sameConnectionsAndWarningsAsTheToolkit()
    {
        QStringList toolkitWarnings;
        QStringList toolkitCalls;
        {
            // Capturing starts before Owner is built because the warnings come from its
            // constructor.
            QuorTest::LogCapture log;
            Owner owner([](QObject *o) { QMetaObject::connectSlotsByName(o); });
            toolkitWarnings = log.messages();
            toolkitCalls = exercise(owner);
        }
        QuorTest::LogCapture log;
        Owner owner([](QObject *o) { FormSlots::connectByName(o); });
        QCOMPARE(log.messages(), toolkitWarnings);
        QCOMPARE(exercise(owner), toolkitCalls);

        // What the comparison stands on.
        QVERIFY(toolkitCalls.contains(QStringLiteral("button clicked()")));
        QVERIFY(toolkitCalls.contains(QStringLiteral("button clicked(1)")));
        QVERIFY(toolkitCalls.contains(QStringLiteral("my_button pressed")));
        QCOMPARE(toolkitCalls.filter(QStringLiteral("dup clicked")).size(), 1);
        QVERIFY(toolkitCalls.contains(QStringLiteral("value changed")));
        QVERIFY(!toolkitCalls.contains(QStringLiteral("missing")));
        // One warning each for on_missing_clicked and on_button_noSuchSignal.
        // onlyANameWithoutPrefix lacks "on_", so it is passed over silently.
        QCOMPARE(toolkitWarnings.size(), 2);
    }
};

QUOR_TEST_MAIN(TestFormSlots)
#include "tst_formslots.moc"
