#pragma once
// Answers the program's message box, and Qt's, from inside its modal loop whenever one
// is shown, for as long as it lives, and keeps what each message said.

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace QuorTest {

class MessageAnswerer : public QObject
{
public:
    // `answer` is the result the box ends with (its OK or cancel result; 0 is Escape).
    explicit MessageAnswerer(int answer);

    // "title: text" of every message answered, in order.
    QStringList seen;
    // Runs once, the first time a message is on screen, before it is answered.
    std::function<void()> whileShown;

private:
    void look();

    int m_answer;
    QTimer m_timer;
};

} // namespace QuorTest
