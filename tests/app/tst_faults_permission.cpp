#include "support/FakeDeviceLister.h"
#include "support/OpenDescriptors.h"
#include "support/PortHolder.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Refusal { NoRight, HeldExclusively };

// Why the checks cannot run here; empty when they can.
QString s_cannotRun;

constexpr uid_t nobody = 65534;

// Devices of root's, as a user without rights meets them: made while the test
// is still root, in a folder given to that user, so that it can remove them.
// Each is a node of /dev/null's number: only the refused open is looked at.
struct RootDevices {
    QString folder;
    QString forTheGroup; // root:dialout, mode 0660
    QString forRoot;     // root:root, mode 0600
};
RootDevices s_rootDevices;

QString makeNode(const QString& path, gid_t group, mode_t mode) {
    struct stat null {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat("/dev/null", &null) != 0
        || ::mknod(name.constData(), S_IFCHR | mode, null.st_rdev) != 0
        || ::chown(name.constData(), 0, group) != 0 || ::chmod(name.constData(), mode) != 0)
        return {};
    return path;
}

RootDevices makeRootDevices() {
    const group* dialout = ::getgrnam("dialout");
    QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/glcdterm-devices-XXXXXX";
    if (::geteuid() != 0 || !dialout || !::mkdtemp(folder.data())
        || ::chown(folder.constData(), nobody, 0) != 0 || ::chmod(folder.constData(), 0755) != 0)
        return {};
    const QString path = QFile::decodeName(folder);
    return {path, makeNode(path + QStringLiteral("/group"), dialout->gr_gid, 0660),
            makeNode(path + QStringLiteral("/root"), 0, 0600)};
}

} // namespace

Q_DECLARE_METATYPE(Refusal)

// The port exists but this user may not have it: the message says why and how
// to mend it, nothing is held open, and once mended the next Connect works.
class tst_FaultsPermission final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!s_cannotRun.isEmpty())
            QSKIP(qPrintable(s_cannotRun));
    }

    void refusedOpen_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no right to the device") << Refusal::NoRight << "permission denied";
        QTest::newRow("held exclusively by another program")
            << Refusal::HeldExclusively << "in use by another program";
    }
    void refusedOpen() {
        QFETCH(Refusal, refusal);
        QFETCH(QString, reason);
        Pty device;
        const QString path = device.slavePath();
        const QByteArray encoded = QFile::encodeName(path);
        std::unique_ptr<PortHolder> holder;
        if (refusal == Refusal::NoRight) {
            QCOMPARE(::chmod(encoded.constData(), 0), 0);
        } else {
            holder = std::make_unique<PortHolder>(path, PortHolder::Exclusive);
            QVERIFY(holder->isHolding());
        }
        WindowDriver driver(machineWith(path));
        driver.detect();
        driver.choose(1);
        const int held = openDescriptors(path);

        driver.clickConnect();
        QVERIFY(!driver.connected());
        QVERIFY(!driver.port().PortOpen());
        QVERIFY(!driver.widget(u"Frame")->isEnabled());
        QVERIFY(driver.message());
        const QString text = driver.message()->text();
        QVERIFY2(text.contains(u"COM1") && text.contains(path) && text.contains(reason),
                 qPrintable(text));
        // A device of your own is mended by its mode; a group would not help.
        if (refusal == Refusal::NoRight)
            QVERIFY2(text.contains(QStringLiteral("the device is yours, but its mode 0000 does not "
                                                  "let you read and write it (chmod u+rw %1)")
                                       .arg(path))
                         && !text.contains(u"dialout"),
                     qPrintable(text));
        QCOMPARE(openDescriptors(path), held);
        driver.message()->button(QMessageBox::Ok)->click();

        // Mended: the right given, the other program closed.
        if (refusal == Refusal::NoRight)
            QCOMPARE(::chmod(encoded.constData(), 0600), 0);
        else
            holder->letGo();
        driver.clickConnect();
        QVERIFY(driver.connected());
        driver.typeLine(QStringLiteral("mended"));
        QTRY_COMPARE(device.received(), QByteArray("mended\r"));
    }

    // Joining the group is the advice only where the device's group may use it.
    void adviceFollowsTheDevice_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("root's, for the dialout group")
            << s_rootDevices.forTheGroup
            << QStringLiteral("permission denied; add yourself to the \"dialout\" group "
                              "(sudo usermod -aG dialout $USER) and log in again");
        QTest::newRow("root's, for root alone")
            << s_rootDevices.forRoot
            << QStringLiteral("permission denied: the device belongs to root and the group root, "
                              "and its mode 0600 does not let you read and write it");
    }
    void adviceFollowsTheDevice() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        if (path.isEmpty())
            QSKIP("making a device of root's needs root and a dialout group");
        WindowDriver driver(machineWith(path));
        driver.detect();
        driver.choose(1);
        driver.clickConnect();
        QVERIFY(!driver.connected());
        QVERIFY(driver.message());
        QCOMPARE(driver.message()->text(), QStringLiteral("COM1 (%1): %2.").arg(path, reason));
    }

    void cleanupTestCase() {
        if (!s_rootDevices.folder.isEmpty())
            QDir(s_rootDevices.folder).removeRecursively();
    }
};

int main(int argc, char* argv[]) {
    s_rootDevices = makeRootDevices();
    s_cannotRun = becomeAUserWithoutRights();
    QApplication app(argc, argv);
    tst_FaultsPermission test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_permission.moc"
