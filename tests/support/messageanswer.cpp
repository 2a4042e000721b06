/*
 * A 5 ms timer looks through the top-level windows and closes each visible message box with the
 * given answer. A modal loop still delivers timer events, so this works while the code that opened
 * the box is blocked.
 */
#include "messageanswer.h"

#include "widget/popup/mmessagebox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <utility>

namespace QuorTest {

MessageAnswerer::MessageAnswerer(int answer)
    : m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &MessageAnswerer::look);
    m_timer.start(5);
}

void MessageAnswerer::look()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Qt's own boxes, shown by the device managers.
        if (auto *qtBox = qobject_cast<QMessageBox *>(top); qtBox && qtBox->isVisible()) {
            // The callback is emptied before it runs: should it spin an event loop, a nested look
            // finds nothing to run again.
            if (whileShown)
                std::exchange(whileShown, nullptr)();
            seen << qtBox->windowTitle() + QStringLiteral(": ") + qtBox->text();
            qtBox->done(m_answer);
            continue;
        }
        auto *box = qobject_cast<MMessageBox *>(top);
        if (!box || !box->isVisible())
            continue;
        if (whileShown)
            std::exchange(whileShown, nullptr)();
        seen << box->findChild<QLabel *>(QStringLiteral("labTitle"))->text() + QStringLiteral(": ")
                    + box->findChild<QLabel *>(QStringLiteral("labTip"))->text();
        box->done(m_answer);
    }
}

} // namespace QuorTest
