#pragma once
// ReplyLimits' own helper; see keepReadBufferLimit.

#include <QObject>

class QNetworkReply;

namespace ReplyLimits {

// Passes its reply's read-buffer limit on to the toolkit's network thread
// each time the toolkit hands that thread the request.
class ReadBufferKeeper : public QObject
{
    Q_OBJECT

public:
    explicit ReadBufferKeeper(QNetworkReply *reply);

private slots:
    void pass();

private:
    QNetworkReply *reply;
};

} // namespace ReplyLimits
