#pragma once
// Collects the program's log messages while it lives, in the order they are
// logged, from any thread. One capture at a time.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace QuorTest {

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The messages so far (message text only, no prefix).
    QStringList messages() const;
    void clear();
    // How many messages equal `text`.
    int count(const QString &text) const;
    // True when `expected` appear in this order among the messages (others
    // may stand between them).
    bool inOrder(const QStringList &expected) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous;
};

} // namespace QuorTest
