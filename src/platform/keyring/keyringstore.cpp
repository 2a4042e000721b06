// The key-ring module: the password store over the desktop's key ring
// (qtkeychain, its plain-file fallback off), loaded the first time a password
// is stored or read.

#include "platform/passwordstore.h"

#include "core/product.h"

#include <QDebug>
#include <QEventLoop>

#include <qt5keychain/keychain.h>

namespace {

const QString EntryName = QStringLiteral("autologin");

class KeyringPasswordStore : public PasswordStore
{
public:
    bool write(const QString &password) override
    {
        QKeychain::WritePasswordJob job(Product::AppTitle);
        job.setTextData(password);
        return finish(job, "write");
    }

    bool read(QString &password) override
    {
        QKeychain::ReadPasswordJob job(Product::AppTitle);
        if (!finish(job, "read"))
            return false;
        password = job.textData();
        return true;
    }

private:
    // Runs `job` to its end. The key ring answers over D-Bus, which bounds the wait.
    bool finish(QKeychain::Job &job, const char *what)
    {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(EntryName);
        QEventLoop loop;
        bool done = false;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        job.start();
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        switch (job.error()) {
        case QKeychain::NoError:
            return true;
        case QKeychain::EntryNotFound:
            return false;
        default:
            // The error text names the back end, never the secret.
            if (!m_loggedUnusable) {
                m_loggedUnusable = true;
                qWarning().noquote() << "password store: cannot" << what << "the key ring:" << job.errorString();
            }
            return false;
        }
    }

    bool m_loggedUnusable = false;
};

} // namespace

extern "C" Q_DECL_EXPORT PasswordStore *quorCreatePasswordStore()
{
    return new KeyringPasswordStore;
}
