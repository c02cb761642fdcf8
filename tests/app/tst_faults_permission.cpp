#include "WindowDriver.h"
#include "support/FakeDeviceLister.h"
#include "support/Pty.h"

#include <QApplication>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Refusal { NoRight, HeldExclusively };

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Why the checks cannot run here; empty when they can.
QString s_cannotRun;

// Root opens a device whatever its mode and whoever holds it exclusively: the
// checks run as the user nobody, as a user without the right would.
void becomeAUserWithoutRights() {
    if (::geteuid() != 0)
        return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
        s_cannotRun = QStringLiteral("running as root, and cannot become the user nobody (%1): %2")
                          .arg(nobody)
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // A changed user makes the process undumpable, and the leak checker must still trace it.
    ::prctl(PR_SET_DUMPABLE, 1);
}

// Another program that holds the port open and exclusive, as terminal programs
// do, until it is told to let go.
class ExclusiveHolder final {
public:
    explicit ExclusiveHolder(const QString& path) {
        const QByteArray device = QFile::encodeName(path);
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
            const char held = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
            [[maybe_unused]] auto written = ::write(ready[1], &held, 1);
            char byte = 0;
            [[maybe_unused]] auto read = ::read(release[0], &byte, 1);
            ::ioctl(fd, TIOCNXCL);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char held = 0;
        m_holding = ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~ExclusiveHolder() { letGo(); }
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;

    [[nodiscard]] bool isHolding() const { return m_holding; }
    void letGo() {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_holding = false;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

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
        std::unique_ptr<ExclusiveHolder> holder;
        if (refusal == Refusal::NoRight) {
            QCOMPARE(::chmod(encoded.constData(), 0), 0);
        } else {
            holder = std::make_unique<ExclusiveHolder>(path);
            QVERIFY(holder->isHolding());
        }
        auto machine = std::make_unique<FakeDeviceLister>();
        machine->devices = {SerialDevice{path, {}, false}};
        WindowDriver driver(std::move(machine));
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
    becomeAUserWithoutRights();
    QApplication app(argc, argv);
    tst_FaultsPermission test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_permission.moc"
