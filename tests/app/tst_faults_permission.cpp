#include "support/FakeDeviceLister.h"
#include "support/OpenDescriptors.h"
#include "support/PortHolder.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QtTest>

#include <sys/stat.h>

namespace {

enum class Refusal { NoRight, HeldExclusively };

// Why the checks cannot run here; empty when they can.
QString s_cannotRun;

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
        if (refusal == Refusal::NoRight)
            QVERIFY2(text.contains(u"dialout"), qPrintable(text));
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
};

int main(int argc, char* argv[]) {
    s_cannotRun = becomeAUserWithoutRights();
    QApplication app(argc, argv);
    tst_FaultsPermission test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_permission.moc"
