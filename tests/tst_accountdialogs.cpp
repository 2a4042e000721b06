// The registration, password reset and password change dialogs, driven
// through their object names against the fake web service: the order of the
// checks, what is sent, how replies are read, the busy box, the delayed close
// and the form's sizes. Texts are checked by key: a language file that maps
// every key of the English resource to itself (in lower case, as keys are
// matched without regard to case).

#include "quortest.h"

#include "accounttest.h"
#include "fakewebservice.h"
#include "logcapture.h"
#include "widgettest.h"

#include "account/registerdialog.h"
#include "account/resetdialog.h"
#include "account/updatedialog.h"
#include "core/languagesettings.h"
#include "widget/popup/loadingdialog.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>

using QuorTest::FakeWebService;
using QuorTest::part;
using namespace AccountTest;

namespace {

using Fields = QList<QPair<QString, QString>>;

// The address of a local port where nobody listens. The probe lets the system pick a free port and
// closes it when it goes out of scope on return, so a request to the address fails at once and
// needs no outside network.
QString closedRoot()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
}

// What a named widget shows, whichever of three kinds it is. findChild() gives null when the name
// belongs to another type, so the search moves on from label to button to line edit.
QString text(const QObject *dialog, const char *name)
{
    if (auto *label = dialog->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *button = dialog->findChild<QPushButton *>(QLatin1String(name)))
        return button->text();
    return part<QLineEdit>(dialog, name)->text();
}


} // namespace

// Each test row gets a new fake service, password store, cookie jar and language from init(), and
// cleanup() removes the dialogs the row left behind. The checks can therefore count requests from
// zero. A test sets up the replies first, opens a dialog, fills its fields, clicks and then reads
// labels and recorded requests; the _data functions supply the rows.
class TestAccountDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir keysDir;
    // Lies in keysDir, so it can be read as long as this test object lives.
    QString keysFile;
    // Replaced for each row, which empties its list of requests and drops the replies and the
    // handler set by the row before.
    std::unique_ptr<FakeWebService> service;
    // Made in init() and deleted in cleanup(). changeReplies() puts the old password in and reads
    // back what the dialog left there.
    QuorTest::MemoryPasswordStore *store = nullptr;
    // Parent of the dialogs, though not shown itself: it gives them their position and size, and
    // cleanup() finds leftovers among its children.
    QWidget *opener = nullptr;

    // Opens a dialog without blocking, with its waits cut to test length before anything is
    // clicked. The 50 ms close delay matters to the tests that wait 150 ms to prove a dialog stays
    // open: they would prove nothing with a delay longer than that. A dialog deletes itself after
    // a successful close, so tests that go so far hold it in a QPointer.
    template<class Dialog>
    Dialog *open()
    {
        auto *dialog = new Dialog(opener);
        dialog->webClient.replyPauseMs = 5;
        dialog->webClient.transferTimeoutMs = 2000;
        dialog->closeDelayMs = 50;
        dialog->setGeometry(opener->geometry());
        dialog->show();
        return dialog;
    }

    // Registers with good fields; the service confirms the typed address.
    RegisterDialog *registeredDialog()
    {
        // Must be set before the click. The fallback reply "{}" names no address, and without a
        // matching one the dialog would not go on to the code step.
        service->on("/v1/register", 200, "{\"errcode\":\"0\",\"email\":\"" + GoodEmail.toUtf8() + "\"}");
        auto *dialog = open<RegisterDialog>();
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnRegist");
        return dialog;
    }

    // screenshots() replaces this instance by a real language file, since key names say nothing
    // about whether real texts fit.
    void useKeys() { languageSettings = new LanguageSettings(keysFile); }

private slots:
    void initTestCase()
    {
        // An existing manager is kept.
        if (!networkManager)
            networkManager = new QNetworkAccessManager;
        // Every key of the English resource, shown as itself.
        keysFile = keysDir.filePath(QStringLiteral("keys.ini"));
        AccountTest::writeKeysLanguage(keysFile);
        // A failed check inside a helper function returns from that helper alone, so the failure
        // has to be asked for here to stop the setup.
        if (QTest::currentTestFailed())
            return;
        opener = new QWidget;
        // Large enough to leave a margin around the centred panel even when scaled: at a factor of
        // 1.5 the panel measures 451 by 646.
        opener->setGeometry(100, 100, 700, 800);
    }

    void cleanupTestCase() { delete opener; }

    void init()
    {
        // The reset comes first, as the language code and the keys set below would otherwise be at
        // its mercy.
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
        useKeys();
        // A fresh jar keeps cookies of one row out of the next; the manager takes ownership of it
        // and drops its previous one.
        networkManager->setCookieJar(new QNetworkCookieJar);
        service = std::make_unique<FakeWebService>();
        // Answers paths without a reply of their own. Rows of registrationChecks() that are sent
        // rely on it: this body brings no error code, so labTip stays empty.
        service->fallback = FakeWebService::Reply(200, "{}");
        setServiceRoot(service->root());
        store = new QuorTest::MemoryPasswordStore;
    }

    void cleanup()
    {
        // Direct children are enough: a dialog nested in another goes with its parent, and a
        // recursive list would have it deleted twice. The dialogs go before the store, which the
        // password change writes to.
        for (QDialog *dialog : opener->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
            delete dialog;
        delete store;
        store = nullptr;
        QuorTest::resetScaleAndLanguage();
    }

    // ------------------------------------------------------------ registration

    void registrationChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password1");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");   // empty: the registration is sent
        QTest::newRow("empty address") << "" << GoodPassword << GoodPassword << "EmailFormat";
        // The ending is what fails here: "info" has four letters, while "de", "cn" and "com" pass
        // in other rows.
        QTest::newRow("four-letter ending") << "a@kestro.info" << GoodPassword << GoodPassword << "EmailFormat";
        QTest::newRow("two separators in a row") << "a._b@kestro.cn" << GoodPassword << GoodPassword
                                                 << "EmailFormat";
        // In a regular expression a plain $ also matches before a final line break, so this row
        // fails if the whole text is not matched strictly. The row "line break after" asks the
        // same of the password.
        QTest::newRow("address with a line break") << GoodEmail + "\n" << GoodPassword << GoodPassword
                                                   << "EmailFormat";
        // Breaks two rules at once and so fixes their order: the comparison of the two passwords
        // comes before the check of their form.
        QTest::newRow("short and different") << GoodEmail << "abc" << "abd" << "PasswordsNotMatch";
        // One below the shortest length allowed; "pass_w0r" with 8 characters is the accepted
        // neighbour.
        QTest::newRow("7 characters") << GoodEmail << "pass_w0" << "pass_w0" << "PasswordFormat";
        // Two empty fields are equal, so they pass the comparison and fail on their form.
        QTest::newRow("both empty") << GoodEmail << "" << "" << "PasswordFormat";
        // Without the space these would be 8 valid characters, so the text must reach the check as
        // it stands and not as the field's validator would have let it be typed.
        QTest::newRow("space inside") << GoodEmail << "pass w0rd" << "pass w0rd" << "PasswordFormat";
        QTest::newRow("line break after") << GoodEmail << "pass_w0rd\n" << "pass_w0rd\n" << "PasswordFormat";
        QTest::newRow("8 characters") << GoodEmail << "pass_w0r" << "pass_w0r" << "";
        QTest::newRow("dotted parts, underscore") << "first_last.x@mail.kestro.com" << GoodPassword
                                                  << GoodPassword << "";
        QTest::newRow("vertical bar between runs") << "a|b@c.de" << GoodPassword << GoodPassword << "";
    }

    void registrationChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password1);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        auto *dialog = open<RegisterDialog>();
        fill(dialog, "editEmail", email);
        fill(dialog, "editPassword1", password1);
        fill(dialog, "editPassword2", password2);
        click(dialog, "btnRegist");
        QCOMPARE(text(dialog, "labTip"), message.toLower());
        // A form refused by the dialog itself must not reach the service at all.
        QCOMPARE(service->requests.size(), message.isEmpty() ? 1 : 0);
        // This label belongs to the code step and has nothing to say yet.
        QVERIFY(text(dialog, "labTip2").isEmpty());
    }

    void registrationReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("secondStep");
        // A QByteArray here makes the sums below QByteArrays too, as the column type demands. A
        // bare literal would be stored as a QString, hence the explicit wrapping in the other
        // rows.
        const QByteArray email = GoodEmail.toUtf8();
        QTest::newRow("empty") << 200 << QByteArray() << "RegistrationFail" << false;
        // The body alone would lead to the second step; the HTTP status outweighs it.
        QTest::newRow("HTTP 500") << 500 << "{\"email\":\"" + email + "\"}" << "RegistrationFail" << false;
        QTest::newRow("200000") << 200 << QByteArray("{\"errcode\":\"200000\"}") << "RegistrationFail2" << false;
        // The error code outweighs the matching address, but only as a string: in the last row the
        // same code as a number is passed over and the address decides.
        QTest::newRow("200001") << 200 << QByteArray("{\"errcode\":\"200001\",\"email\":\"" + email + "\"}")
                                << "accountExists" << false;
        // Codes are recognised as strings alone. A number counts as no known error, and with no
        // address to confirm the form neither complains nor moves on.
        QTest::newRow("200000 as a number") << 200 << QByteArray("{\"errcode\":200000}") << "" << false;
        QTest::newRow("200001 as a number") << 200 << QByteArray("{\"errcode\":200001}") << "" << false;
        // The returned address is compared with regard to case.
        QTest::newRow("address in other case") << 200 << QByteArray("{\"email\":\"Player.One@kestro.cn\"}") << ""
                                               << false;
        QTest::newRow("not JSON") << 200 << QByteArray("ok") << "" << false;
        // The right address in the wrong place: it has to be the value of "email" in an object.
        QTest::newRow("JSON array") << 200 << QByteArray("[\"" + email + "\"]") << "" << false;
        QTest::newRow("matching address") << 200 << QByteArray("{\"errcode\":\"0\",\"email\":\"" + email + "\"}")
                                          << "" << true;
        QTest::newRow("number code, matching address") << 200 << "{\"errcode\":200001,\"email\":\"" + email + "\"}"
                                                       << "" << true;
    }

    void registrationReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, secondStep);
        service->on("/v1/register", status, body);
        auto *dialog = open<RegisterDialog>();
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnRegist");
        QCOMPARE(service->requests.size(), 1);
        QCOMPARE(text(dialog, "labTip"), message.toLower());
        // isHidden() reads the widget's own flag, whatever the state of its parents. The two
        // blocks swap: exactly one of them is hidden, the form after a success and the code field
        // otherwise.
        QCOMPARE(part<QWidget>(dialog, "mLayout3")->isHidden(), secondStep);
        QCOMPARE(part<QWidget>(dialog, "mLayout4")->isHidden(), !secondStep);
        // The same button serves both steps, so its caption tells which request the next click
        // sends.
        QCOMPARE(text(dialog, "btnRegist"), secondStep ? key("verify") : key("regist"));
    }

    void registrationRequests_data()
    {
        QTest::addColumn<QString>("unionId");
        QTest::addColumn<QString>("button");
        QTest::newRow("plain") << "" << "regist";
        QTest::newRow("binding") << "o6_Union-1" << "bind";
    }

    // The registration carries the union id only when one was given; the code
    // goes with the address the service returned, not with a re-read field.
    void registrationRequests()
    {
        QFETCH(QString, unionId);
        QFETCH(QString, button);
        service->on("/v1/register", 200, "{\"email\":\"" + GoodEmail.toUtf8() + "\"}");
        // This answer refuses the code, which keeps the dialog open so that its labels can be read
        // at the end.
        service->on("/v1/register/verify", 200, "false");
        auto *dialog = open<RegisterDialog>();
        if (!unionId.isEmpty())
            dialog->setWechatUnionid(unionId);
        // Giving a union id changes the caption at once, before anything is sent.
        QCOMPARE(text(dialog, "btnRegist"), button.toLower());
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnRegist");

        // The fields are compared as a list, so their order counts: the union id comes last.
        Fields expected = {{"email", GoodEmail}, {"password", GoodPassword}};
        if (!unionId.isEmpty())
            expected.append({"wechatUnionid", unionId});
        QCOMPARE(service->requests.size(), 1);
        QCOMPARE(service->requests.at(0).path(), QByteArray("/v1/register"));
        QCOMPARE(service->requests.at(0).formFields(), expected);

        // Changed between the two steps to tell the address returned by the service from the one
        // now in the field.
        fill(dialog, "editEmail", QStringLiteral("someone.else@kestro.cn"));
        fill(dialog, "editVerify", QStringLiteral("Ab12Cd"));
        click(dialog, "btnRegist");
        QCOMPARE(service->requests.size(), 2);
        QCOMPARE(service->requests.at(1).path(), QByteArray("/v1/register/verify"));
        QCOMPARE(service->requests.at(1).formFields(),
                 Fields({{"email", GoodEmail}, {"verificationCode", QStringLiteral("Ab12Cd")}}));
        // The code step reports in labTip2 and leaves the label of the first step empty.
        QCOMPARE(text(dialog, "labTip2"), key("VerificationFail"));
        QVERIFY(text(dialog, "labTip").isEmpty());
    }

    void verificationCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sent");
        // The code needs at least 6 characters; the rows stand on both sides of that limit.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("5 characters") << "Ab12C" << false;
        QTest::newRow("6 characters") << "Ab12Cd" << true;
    }

    void verificationCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        auto *dialog = registeredDialog();
        QVERIFY(part<QWidget>(dialog, "mLayout3")->isHidden());
        fill(dialog, "editVerify", code);
        click(dialog, "btnRegist");
        // Registering has already cost one request, so a code that is sent makes it two.
        QCOMPARE(service->requests.size(), sent ? 2 : 1);
        // Two keys that differ by one letter: VerificationFile is the dialog's own refusal of a
        // short code, VerificationFail the result of an answer other than "true". The code that is
        // sent meets the fallback "{}" and so ends in the latter.
        QCOMPARE(text(dialog, "labTip2"), sent ? key("VerificationFail") : key("VerificationFile"));
    }

    void verificationReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::newRow("true") << 200 << QByteArray("true") << true;
        // The length is given because a bare literal would end at the zero byte: 4 letters, the
        // zero and 4 more make 9. The answer counts as success, so what follows the zero byte does
        // not matter.
        QTest::newRow("true, zero byte, more") << 200 << QByteArray("true\0junk", 9) << true;
        QTest::newRow("True") << 200 << QByteArray("True") << false;
        // The body is not trimmed before the comparison, and neither a trailing space nor another
        // case is forgiven.
        QTest::newRow("true and a line break") << 200 << QByteArray("true\n") << false;
        QTest::newRow("true and a space") << 200 << QByteArray("true ") << false;
        QTest::newRow("JSON object") << 200 << QByteArray("{\"result\":true}") << false;
        QTest::newRow("empty") << 200 << QByteArray() << false;
        QTest::newRow("true with HTTP 500") << 500 << QByteArray("true") << false;
    }

    void verificationReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        // Set before registering; registeredDialog() adds a reply for another path and leaves this
        // one in place.
        service->on("/v1/register/verify", status, body);
        // Turns null when the dialog deletes itself, which is how the test sees the delayed close.
        QPointer<RegisterDialog> dialog = registeredDialog();
        fill(dialog, "editVerify", QStringLiteral("Ab12Cd"));
        click(dialog, "btnRegist");
        QCOMPARE(text(dialog, "labTip2"), success ? key("VerificatgionSuccess") : key("VerificationFail"));
        QVERIFY(dialog->isVisible());   // the message stays readable for the pause
        if (success) {
            // Runs the event loop until the close timer has fired and the deletion is done.
            QTRY_VERIFY(!dialog);
        } else {
            // Three times the close delay set in open(), so a close started by mistake would have
            // happened by now.
            QTest::qWait(150);
            QVERIFY(dialog && dialog->isVisible());
        }
    }

    // ------------------------------------------------------------ reset

    void resetChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password1");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");   // empty: the reset is sent
        QTest::newRow("empty address") << "" << "Ab12Cd" << GoodPassword << GoodPassword << "EmailFormat";
        // Nothing here is valid, and the message names the address: it is checked first.
        QTest::newRow("bad address") << "a@kestro.info" << "" << "" << "" << "EmailFormat";
        QTest::newRow("empty code") << GoodEmail << "" << GoodPassword << GoodPassword << "VerificationFile";
        QTest::newRow("5-character code") << GoodEmail << "Ab12C" << GoodPassword << GoodPassword
                                          << "VerificationFile";
        // The code passes, and the passwords break two rules: as in the registration, the
        // difference is reported before the form.
        QTest::newRow("short and different") << GoodEmail << "Ab12Cd" << "abc" << "abd" << "PasswordsNotMatch";
        QTest::newRow("7 characters") << GoodEmail << "Ab12Cd" << "pass_w0" << "pass_w0" << "PasswordFormat";
        // Longer codes are accepted here, whereas the registration's field stops at 6 characters.
        QTest::newRow("long code, 8 characters") << GoodEmail << "Ab12Cd34" << "pass_w0r" << "pass_w0r" << "";
    }

    void resetChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, code);
        QFETCH(QString, password1);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        auto *dialog = open<ResetDialog>();
        fill(dialog, "editEmail", email);
        fill(dialog, "editVerify", code);
        fill(dialog, "editPassword1", password1);
        fill(dialog, "editPassword2", password2);
        click(dialog, "btnReset");
        QCOMPARE(service->requests.size(), message.isEmpty() ? 1 : 0);
        // A reset that is sent gets the fallback reply, whose result may be written to the same
        // label, so the text is compared for refused forms alone.
        if (!message.isEmpty())
            QCOMPARE(text(dialog, "labTip2"), message.toLower());
        // This label answers the button that sends the code, which was not pressed.
        QVERIFY(text(dialog, "labTip1").isEmpty());
    }

    void resetReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // An empty body is the success here, unlike in the registration, where it is a failure.
        QTest::newRow("empty") << 200 << QByteArray() << "passwordResetSuccess";
        QTest::newRow("500501") << 200 << QByteArray("{\"errcode\":\"500501\"}") << "VerificationError";
        // Like the codes of the registration, this one is known as a string alone; as a number it
        // falls to the general failure.
        QTest::newRow("500501 as a number") << 200 << QByteArray("{\"errcode\":500501}") << "passwordResetFail";
        QTest::newRow("other code") << 200 << QByteArray("{\"errcode\":\"500502\"}") << "passwordResetFail";
        QTest::newRow("text") << 200 << QByteArray("refused") << "passwordResetFail";
        // The same empty body fails once the status is an error.
        QTest::newRow("empty with HTTP 500") << 500 << QByteArray() << "passwordResetFail";
    }

    void resetReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        service->on("/v1/user/pwd/reset", status, body);
        QPointer<ResetDialog> dialog = open<ResetDialog>();
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editVerify", QStringLiteral("Ab12Cd"));
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnReset");
        QCOMPARE(text(dialog, "labTip2"), message.toLower());
        if (message == "passwordResetSuccess") {
            QTRY_VERIFY(!dialog);
        } else {
            QTest::qWait(150);
            QVERIFY(dialog && dialog->isVisible());
        }
    }

    void resetSendAndRequest()
    {
        service->on("/v1/verify/email", 200, "{\"errcode\":\"0\"}");
        auto *dialog = open<ResetDialog>();
        // The address is still empty: the dialog refuses by itself, in the label next to this
        // button's task, and sends nothing.
        click(dialog, "btnVerify");
        QCOMPARE(text(dialog, "labTip1"), key("EmailFormat"));
        QVERIFY(service->requests.isEmpty());

        fill(dialog, "editEmail", GoodEmail);
        click(dialog, "btnVerify");
        click(dialog, "btnVerify");   // each press asks again
        QCOMPARE(text(dialog, "labTip1"), key("viewVerification"));
        QCOMPARE(service->requests.size(), 2);
        QCOMPARE(service->requests.at(1).path(), QByteArray("/v1/verify/email"));
        QCOMPARE(service->requests.at(1).formFields(), Fields({{"email", GoodEmail}}));

        // The reset goes to the address typed now, not the one the code went to.
        fill(dialog, "editEmail", QStringLiteral("other@kestro.cn"));
        fill(dialog, "editVerify", QStringLiteral("Ab12Cd"));
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnReset");
        // Two for the code and one for the reset.
        QCOMPARE(service->requests.size(), 3);
        QCOMPARE(service->requests.at(2).method, QByteArray("PUT"));
        QCOMPARE(service->requests.at(2).formFields(),
                 Fields({{"email", "other@kestro.cn"}, {"pwd", GoodPassword}, {"verificationCode", "Ab12Cd"}}));
        // The reset leaves the hint of the earlier send in place.
        QCOMPARE(text(dialog, "labTip1"), key("viewVerification"));
    }

    void sendFailureShowsNoHint_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::newRow("HTTP 500") << true << 500;
        QTest::newRow("HTTP 404") << true << 404;
        // The status is a filler in this row, since no reply arrives.
        QTest::newRow("unreachable") << false << 0;
    }

    void sendFailureShowsNoHint()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        // The body is the one that brings success in resetSendAndRequest(), so the failure can
        // come from the status alone.
        service->on("/v1/verify/email", status, "{\"errcode\":\"0\"}");
        // Set before the click that sends; init() points the next row back to a live service.
        if (!reachable)
            setServiceRoot(closedRoot());
        auto *dialog = open<ResetDialog>();
        fill(dialog, "editEmail", GoodEmail);
        click(dialog, "btnVerify");
        QCOMPARE(text(dialog, "labTip1"), key("RegistrationFail2"));
    }

    // ------------------------------------------------------------ change

    void changeChecks_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");   // empty: the change is sent
        QTest::newRow("old of 7") << "old_pas" << GoodPassword << GoodPassword << "PasswordFail1";
        // All three fields are wrong, and the old password is reported first.
        QTest::newRow("old empty, new bad") << "" << "abc" << "abd" << "PasswordFail1";
        // A wrong confirmation and a badly formed new password share one message in this dialog,
        // unlike in the other two.
        QTest::newRow("confirmation differs") << "old_pass1" << GoodPassword << "pass_w0rD" << "PasswordFail2";
        QTest::newRow("new of 7") << "old_pass1" << "pass_w0" << "pass_w0" << "PasswordFail2";
        QTest::newRow("new with a space") << "old_pass1" << "pass w0rd" << "pass w0rd" << "PasswordFail2";
        // Keeping the same password is not refused by the dialog; the decision is left to the
        // service.
        QTest::newRow("new equals old") << GoodPassword << GoodPassword << GoodPassword << "";
    }

    void changeChecks()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        auto *dialog = open<UpdateDialog>();
        // The rule for passwords stands in the label from the start, so an accepted form cannot be
        // told by an empty label, and the check below looks at refused forms alone.
        QCOMPARE(text(dialog, "labTip"), key("PasswordFormat"));
        fill(dialog, "editPwdOld", oldPassword);
        fill(dialog, "editPwdNew1", new1);
        fill(dialog, "editPwdNew2", new2);
        click(dialog, "btnReset");
        QCOMPARE(service->requests.size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            QCOMPARE(text(dialog, "labTip"), message.toLower());
    }

    void changeReplies_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::newRow("empty") << true << 200 << QByteArray() << true;
        // Success is an empty body with a good status. Anything in the body is a failure, even
        // JSON with the error code "0".
        QTest::newRow("error") << true << 200 << QByteArray("error") << false;
        QTest::newRow("JSON") << true << 200 << QByteArray("{\"errcode\":\"0\"}") << false;
        QTest::newRow("empty with HTTP 403") << true << 403 << QByteArray() << false;
        QTest::newRow("unreachable") << false << 0 << QByteArray() << false;
    }

    void changeReplies()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        // Gives the store a known entry, so that a failure can be seen to leave it alone and a
        // success to replace it.
        store->write(QStringLiteral("old_pass1"));
        service->on("/v1/user/pwd", status, body);
        if (!reachable)
            setServiceRoot(closedRoot());
        // Made before the dialog, so that messages from its construction onwards are caught.
        QuorTest::LogCapture log;
        QPointer<UpdateDialog> dialog = open<UpdateDialog>();
        fill(dialog, "editPwdOld", QStringLiteral("old_pass1"));
        fill(dialog, "editPwdNew1", QStringLiteral("new_pass2"));
        fill(dialog, "editPwdNew2", QStringLiteral("new_pass2"));
        click(dialog, "btnReset");
        if (reachable) {
            QCOMPARE(service->requests.size(), 1);
            QCOMPARE(service->requests.at(0).method, QByteArray("PUT"));
            QCOMPARE(service->requests.at(0).path(), QByteArray("/v1/user/pwd"));
            // The new password comes before the old one, and the list comparison holds the order.
            QCOMPARE(service->requests.at(0).formFields(),
                     Fields({{"newpwd", "new_pass2"}, {"oldpwd", "old_pass1"}}));
        }
        QCOMPARE(text(dialog, "labTip"), success ? key("passwordResetSuccess2") : key("passwordResetFail2"));
        // The stored password may change only once the service has accepted the new one; otherwise
        // the next login would use one it does not know.
        QCOMPARE(store->entry, success ? QStringLiteral("new_pass2") : QStringLiteral("old_pass1"));
        // Both passwords of this test contain "_pass", so one search finds either of them, while
        // the field names and the path do not match it.
        for (const QString &line : log.messages())
            QVERIFY2(!line.contains("_pass"), qPrintable(line));
        if (success)
            QTRY_VERIFY(!dialog);
    }

    // ------------------------------------------------------------ shared behaviour

    // The busy box lies over the dialog exactly while the request runs.
    void busyBoxWhileRequestRuns()
    {
        auto *dialog = open<UpdateDialog>();
        bool busyDuringRequest = false;
        // Runs when the request arrives, while the dialog is still waiting for the answer. A check
        // macro cannot be used in a function that returns a value, so the finding goes into a flag
        // tested afterwards. The flag is captured by reference and the handler must not outlive
        // this test; init() replaces the service before the next one.
        service->handler = [&](const FakeWebService::Request &) {
            const auto boxes = dialog->findChildren<LoadingDialog *>();
            busyDuringRequest = boxes.size() == 1 && boxes.first()->isVisible()
                && boxes.first()->geometry() == dialog->geometry();
            // A failure on purpose: after a success the dialog would close, and the box could not
            // be looked at any more.
            return FakeWebService::Reply(200, "error");
        };
        fill(dialog, "editPwdOld", QStringLiteral("old_pass1"));
        fill(dialog, "editPwdNew1", QStringLiteral("new_pass2"));
        fill(dialog, "editPwdNew2", QStringLiteral("new_pass2"));
        // The box exists before the first request and is reused, so this pointer still serves for
        // the check after the click.
        const auto boxes = dialog->findChildren<LoadingDialog *>();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!boxes.first()->isVisible());
        click(dialog, "btnReset");
        QVERIFY(busyDuringRequest);
        QVERIFY(!boxes.first()->isVisible());
    }

    void closeDuringThePause_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("back link") << "back";
        QTest::newRow("Escape") << "escape";
    }

    // Closing during the pause after a success closes at once; the pending
    // close then finds nothing to do.
    void closeDuringThePause()
    {
        QFETCH(QString, how);
        service->on("/v1/user/pwd/reset", 200, "");
        QPointer<ResetDialog> dialog = open<ResetDialog>();
        // Longer than the 50 ms of open(), to leave time for closing by hand while the timer is
        // still pending.
        dialog->closeDelayMs = 300;
        // Counts how often the dialog ends. The spy keeps its count after the dialog is gone,
        // which the last check needs.
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        fill(dialog, "editEmail", GoodEmail);
        fill(dialog, "editVerify", QStringLiteral("Ab12Cd"));
        fill(dialog, "editPassword1", GoodPassword);
        fill(dialog, "editPassword2", GoodPassword);
        click(dialog, "btnReset");
        QCOMPARE(text(dialog, "labTip2"), key("passwordResetSuccess"));
        QVERIFY(dialog->isVisible());
        if (how == "close")
            click(dialog, "btnClose");
        else if (how == "escape")
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            QTest::mousePress(part<QWidget>(dialog, "layoutBack"), Qt::LeftButton);
        // No events are processed in between, so the closing must happen within the click or key
        // itself.
        QVERIFY(!dialog->isVisible());
        QVERIFY(text(dialog, "editPassword1").isEmpty());   // nothing typed stays behind
        for (LoadingDialog *box : dialog->findChildren<LoadingDialog *>())
            QVERIFY(!box->isVisible());
        // Hiding is immediate, deletion waits for the event loop; until then the fields above can
        // still be read.
        QTRY_VERIFY(!dialog);
        // 400 ms reach beyond the 300 ms of the pause. A pending close that still acted would
        // raise the count to 2.
        QTest::qWait(400);   // past the pending close
        QCOMPARE(finished.size(), 1);
    }

    void backLinkTakesOnlyTheLeftButton()
    {
        QPointer<RegisterDialog> dialog = open<RegisterDialog>();
        auto *link = part<QWidget>(dialog, "layoutBack");
        // A complete right click, press and release, must do nothing.
        QTest::mousePress(link, Qt::RightButton);
        QTest::mouseRelease(link, Qt::RightButton);
        QVERIFY(dialog->isVisible());
        // The press alone closes; the link does not wait for the release.
        QTest::mousePress(link, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(!dialog);
    }

    void validators_data()
    {
        QTest::addColumn<QString>("dialogKind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The space, the exclamation mark and the hyphen are dropped, and the letters around them
        // close up.
        QTest::newRow("address") << "register" << "editEmail" << "pl ayer!.one@kes-tro.cn" << "player.one@kestro.cn";
        // The second at sign is refused, and typing goes on after it, so "b" and "c" join.
        QTest::newRow("no second at sign") << "reset" << "editEmail" << "a@b@c.cn" << "a@bc.cn";
        // A long name costs the expression linear time, so it is still taken.
        QTest::newRow("long name") << "register" << "editEmail" << QString(60, 'a') + "@kestro.cn"
                                   << QString(60, 'a') + "@kestro.cn";
        QTest::newRow("password") << "register" << "editPassword2" << "pass wo#rd-_1" << "password_1";
        QTest::newRow("old password") << "update" << "editPwdOld" << "ab@c_D9" << "abc_D9";
        // The underscore and the hyphen fall out, leaving "abc1234567", of which the first 6
        // characters fit.
        QTest::newRow("registration code, 6 at most") << "register" << "editVerify" << "a_b-c1234567" << "abc123";
        QTest::newRow("reset code, no limit") << "reset" << "editVerify" << "a_b-c1234567" << "abc1234567";
    }

    void validators()
    {
        QFETCH(QString, dialogKind);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        AccountDialog *dialog = nullptr;
        if (dialogKind == "register")
            dialog = open<RegisterDialog>();
        else if (dialogKind == "reset")
            dialog = open<ResetDialog>();
        else
            dialog = open<UpdateDialog>();
        auto *field = part<QLineEdit>(dialog, qPrintable(edit));
        // The code field of the registration belongs to the second step; showing its parent makes
        // it ready for typing without a registration.
        field->parentWidget()->show();
        // Typed key by key because a validator judges input as it comes: a refused key leaves the
        // text as it was. Setting the text from code would go past the validator.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), kept);
    }

    void formSizes_data() { QuorTest::addFactorRows(); }

    void formSizes()
    {
        QFETCH(float, factor);
        // Scale and language are set before the dialogs are opened, so that they are built with
        // them.
        scaleFactor = factor;
        // The border width as it appears in the style sheet: "1" at the normal size, "1.5" at the
        // other factors.
        const QString line = factor == 1.0f ? QStringLiteral("1") : QStringLiteral("1.5");
        for (const char *code : {"zh", "en", "kr"}) {
            languageCode = QString::fromLatin1(code);
            // The back link has one width for Chinese and a wider one shared by the other
            // languages.
            const QSize back = languageCode == "zh" ? QSize(68, 18) : QSize(134, 18);
            const QList<AccountDialog *> dialogs = {open<RegisterDialog>(), open<ResetDialog>(),
                                                    open<UpdateDialog>()};
            for (AccountDialog *dialog : dialogs) {
                const QString name = dialog->objectName();
                auto *panel = part<QWidget>(dialog, "layout");
                // Sizes are cut, not rounded: at 1.5 the width is 301 * 1.5 = 451.5 and becomes
                // 451. The expected values have to use the same cast.
                QCOMPARE(panel->size(), QSize(int(301 * factor), int(431 * factor)));
                // Centred in the dialog.
                QVERIFY((panel->mapTo(dialog, panel->rect().center()) - dialog->rect().center()).manhattanLength() <= 2);
                QCOMPARE(part<QPushButton>(dialog, "btnClose")->size(), QSize(int(18 * factor), int(18 * factor)));
                QCOMPARE(part<QLabel>(dialog, "labLogo")->size(), QSize(int(65 * factor), int(65 * factor)));
                // The password change names its button btnReset, like the reset dialog.
                auto *action = part<QPushButton>(dialog, name == "RegisterDialog" ? "btnRegist" : "btnReset");
                QCOMPARE(action->height(), int(27 * factor));
                QCOMPARE(action->font().pixelSize(), int(14 * factor));
                QVERIFY2(action->styleSheet().contains(QStringLiteral("border:%1px solid").arg(line)), qPrintable(name));
                QCOMPARE(part<QLabel>(dialog, name == "ResetDialog" ? "labTip2" : "labTip")->font().pixelSize(),
                         int(11 * factor));
                // The password change is left out of the checks for the back link and the address
                // row.
                if (name != "UpdateDialog") {
                    QCOMPARE(part<QWidget>(dialog, "layoutBack")->size(), QSize(int(back.width() * factor),
                                                                              int(back.height() * factor)));
                    QCOMPARE(part<QLineEdit>(dialog, "editEmail")->height(), int(27 * factor));
                    QCOMPARE(part<QWidget>(dialog, "layoutEmail")->styleSheet(),
                             QStringLiteral("QWidget#layoutEmail{border:%1px solid rgb(102,102,102);}").arg(line));
                }
                // Deleted before the next language opens its three; if a check fails first,
                // cleanup() takes the rest.
                delete dialog;
            }
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("frameLines");   // horizontal lines of the framed blocks
        // Three rows stacked with shared borders, the address and two passwords, show 4 lines and
        // not 6.
        QTest::newRow("registration") << "register" << 4;
        // Zero marks the code step, which the end of screenshots() checks in a branch of its own.
        QTest::newRow("registration, code") << "register code" << 0;
        QTest::newRow("reset") << "reset" << 6;
        QTest::newRow("change") << "update" << 4;
        QTest::newRow("registration, failure") << "register failure" << 4;
        QTest::newRow("reset, code sent") << "reset sent" << 6;
        QTest::newRow("registration, Chinese") << "register zh" << 4;
        QTest::newRow("reset, Korean") << "reset kr" << 6;
    }

    // What a person sees, in English: a dark panel with a lighter frame, the
    // rows framed with single lines, the accent button, and around the panel
    // either nothing (over the login dialog) or the dimming veil.
    void screenshots()
    {
        QFETCH(QString, kind);
        QFETCH(int, frameLines);
        // A language at the end of the name is taken from its last two letters: "reset kr" gives
        // "kr".
        languageCode = kind.endsWith(" zh") || kind.endsWith(" kr") ? kind.right(2) : QStringLiteral("en");
        // Replaces the keys loaded in init() by the texts a user reads, before the dialog is built
        // with them.
        delete languageSettings;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(languageCode));
        AccountDialog *dialog = nullptr;
        if (kind == "register" || kind == "register failure" || kind == "register zh")
            dialog = open<RegisterDialog>();
        else if (kind == "register code")
            dialog = registeredDialog();
        else if (kind.startsWith("reset"))
            dialog = open<ResetDialog>();
        else
            dialog = open<UpdateDialog>();
        if (kind == "register failure") {
            // Set after opening but before the click, which is when the reply is needed. The code
            // brings up a message for the picture and for the size check below.
            service->on("/v1/register", 200, "{\"errcode\":\"200000\"}");
            fill(dialog, "editEmail", GoodEmail);
            fill(dialog, "editPassword1", GoodPassword);
            fill(dialog, "editPassword2", GoodPassword);
            click(dialog, "btnRegist");
        } else if (kind == "reset sent") {
            fill(dialog, "editEmail", GoodEmail);
            click(dialog, "btnVerify");
            // The passwords stay empty, so the second click is there to bring up a message in
            // labTip2 beside the one in labTip1.
            fill(dialog, "editVerify", "Ab12Cd");
            click(dialog, "btnReset");
        }
        // Looked up with findChild() because not every form need have the link; where it exists,
        // its caption must fit.
        if (auto *back = dialog->findChild<QLabel *>("labBack"))
            QVERIFY(back->sizeHint().width() <= back->width());
        // Every message is shown whole.
        for (QLabel *tip : dialog->findChildren<QLabel *>(QRegularExpression("^labTip"))) {
            if (tip->isVisible() && !tip->text().isEmpty()) {
                // A wrapping label is measured by the height its text needs at the present width,
                // any other by its natural size. Hidden or empty ones have nothing to cut off.
                const QSize needed = tip->wordWrap() ? QSize(tip->width(), tip->heightForWidth(tip->width()))
                                                     : tip->sizeHint();
                QVERIFY2(needed.width() <= tip->width() && needed.height() <= tip->height(), qPrintable(tip->objectName()));
            }
        }
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(20);
        // The name is copied because replace() changes its string in place and kind is still
        // compared below: "register code" must keep its space.
        const QString file = QuorTest::saveScreenshot(dialog, QStringLiteral("account_") + QString(kind).replace(' ', '_'));
        qInfo().noquote() << "screenshot:" << file;
        const QImage shot = dialog->grab().toImage();

        // Far outside the panel, which at normal size starts about 199 pixels from the left and
        // 184 from the top of the 700 by 800 dialog.
        const QColor around = shot.pixelColor(5, 5);
        if (kind == "update")
            QCOMPARE(around.rgba(), qRgba(15, 15, 15, 200));
        else
            QCOMPARE(around.alpha(), 0);

        auto *panel = part<QWidget>(dialog, "layout");
        const QPoint panelAt = panel->mapTo(dialog, QPoint(0, 0));
        // Two pixels in lies on the lighter frame, eight pixels in on the dark panel inside it.
        QCOMPARE(shot.pixelColor(panelAt + QPoint(2, 2)), QColor(26, 26, 26));
        QCOMPARE(shot.pixelColor(panelAt + QPoint(8, panel->height() - 8)), QColor(15, 15, 15));

        auto *action = part<QPushButton>(dialog, kind.startsWith("register") ? "btnRegist" : "btnReset");
        // Forms that show a message end here; the checks below are for the untouched ones.
        if (kind.endsWith("failure") || kind.endsWith("sent"))
            return;
        // Taken near the left edge at half height, inside the border and beside the caption.
        QCOMPARE(shot.pixelColor(action->mapTo(dialog, QPoint(3, action->height() / 2))), QColor(255, 90, 50));
        QVERIFY(QuorTest::showsPicture(part<QLabel>(dialog, "labLogo"), QStringLiteral(":/image/logo3.png")));

        const char *block = kind == "update" ? "mLayout3" : (kind == "register code" ? "mLayout4" : "mLayout3");
        if (frameLines > 0) {
            QWidget *first = kind == "update" ? part<QWidget>(dialog, "layoutPwd1") : part<QWidget>(dialog, "layoutEmail");
            // A column just inside the right edge of a row: it crosses the horizontal lines but
            // keeps clear of the vertical border and of the text at the left.
            const int column = first->mapTo(dialog, QPoint(first->width() - 3, 0)).x();
            // A run is an unbroken stretch of the frame colour, so a line counts once whatever its
            // thickness, and a doubled border with a gap would raise the number.
            QCOMPARE(QuorTest::countRuns(shot, QColor(102, 102, 102), -1, column), frameLines);
            const char *icon = kind == "update" ? "labPwdOld" : "labEmail";
            const QString picture = kind == "update" ? ":/image/login_password.png" : ":/image/login_email.png";
            QVERIFY(QuorTest::showsPicture(part<QLabel>(dialog, icon), picture));
        } else {
            // The code field alone is framed, with the hint above it.
            QVERIFY(part<QWidget>(dialog, block)->isVisible());
            auto *code = part<QLineEdit>(dialog, "editVerify");
            const int column = code->mapTo(dialog, QPoint(code->width() - 3, 0)).x();
            // The upper and the lower edge of the single field.
            QCOMPARE(QuorTest::countRuns(shot, QColor(102, 102, 102), -1, column), 2);
        }
    }
};

QUOR_TEST_MAIN(TestAccountDialogs)
#include "tst_accountdialogs.moc"
