/*
 * Checks the rule that tells whether a link still leads to the pty it was made for: a pty stamped
 * no later than the link is live, a newer one means that the number was given out again. The table
 * test feeds made-up stat results to the form of virtualPortLink that takes them, so stamps, type,
 * device and owner can be set exactly. The other test uses the form that takes a path and follows
 * one link through a real pty's life: live, closed, then taken over. Its steps build on one
 * another, so their order matters.
 */
#include "serial/VirtualPortLink.h"

#include "support/Pty.h"
#include "support/PtyStranger.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr uid_t me = 1000;

struct stat linkMadeAt(timespec made) {
    struct stat link {};
    link.st_mode = S_IFLNK | 0777;
    link.st_ctim = made;
    return link;
}

struct stat nodeMadeAt(timespec made, mode_t type, dev_t device, uid_t owner) {
    struct stat node {};
    node.st_mode = type | 0620;
    node.st_rdev = device;
    node.st_uid = owner;
    node.st_ctim = made;
    return node;
}

} // namespace

Q_DECLARE_METATYPE(VirtualPortLink)

// Which links name a live device: the rule by the two timestamps, and the
// kernel's own ptys as they are given out, written to and given out again.
class tst_VirtualPortLink final : public QObject {
    Q_OBJECT
private slots:
    void byStatus_data() {
        QTest::addColumn<bool>("isLink");
        QTest::addColumn<timespec>("linkMade");
        QTest::addColumn<timespec>("targetMade");
        QTest::addColumn<mode_t>("targetType");
        QTest::addColumn<dev_t>("targetDevice");
        QTest::addColumn<uid_t>("targetOwner");
        QTest::addColumn<VirtualPortLink>("state");

        const dev_t pts3 = makedev(136, 3);
        const timespec t{1700000000, 500};
        // The nanoseconds run against the seconds here: the link has 0 and the pty 500, yet the
        // pty is older by almost a second. Comparing each field on its own would go wrong.
        QTest::newRow("pty older than the link")
            << true << timespec{t.tv_sec + 1, 0} << t << mode_t(S_IFCHR) << pts3 << me
            << VirtualPortLink::Live;
        // Equal stamps count as live, because a link made right after its pty can fall in the same
        // clock tick.
        QTest::newRow("pty made in the link's clock tick")
            << true << t << t << mode_t(S_IFCHR) << pts3 << me << VirtualPortLink::Live;
        QTest::newRow("pty newer by a second")
            << true << t << timespec{t.tv_sec + 1, 0} << mode_t(S_IFCHR) << pts3 << me
            << VirtualPortLink::Stale;
        QTest::newRow("pty newer by a nanosecond")
            << true << t << timespec{t.tv_sec, t.tv_nsec + 1} << mode_t(S_IFCHR) << pts3 << me
            << VirtualPortLink::Stale;
        // Nanoseconds alone would call this pty older, 0 against 500, so the seconds must decide
        // first. Major 143 still counts as a pty; the row with 144 lies just past the range.
        QTest::newRow("pty newer, earlier in its second")
            << true << t << timespec{t.tv_sec + 1, 0} << mode_t(S_IFCHR) << makedev(143, 7) << me
            << VirtualPortLink::Stale;
        QTest::newRow("not a link")
            << false << t << t << mode_t(S_IFCHR) << pts3 << me << VirtualPortLink::NoDevice;
        QTest::newRow("a regular file")
            << true << t << t << mode_t(S_IFREG) << dev_t(0) << me << VirtualPortLink::NoDevice;
        QTest::newRow("/dev/null") << true << t << t << mode_t(S_IFCHR) << makedev(1, 3) << me
                                   << VirtualPortLink::NoDevice;
        QTest::newRow("past the pty majors") << true << t << t << mode_t(S_IFCHR) << makedev(144, 0)
                                             << me << VirtualPortLink::NoDevice;
        QTest::newRow("another user's pty") << true << t << t << mode_t(S_IFCHR) << pts3
                                            << uid_t(me + 1) << VirtualPortLink::NoDevice;
        // The owner outranks the age: the same stamps on this user's own pty give Stale.
        QTest::newRow("another user's newer pty")
            << true << t << timespec{t.tv_sec + 1, 0} << mode_t(S_IFCHR) << pts3 << uid_t(me + 1)
            << VirtualPortLink::NoDevice;
    }
    void byStatus() {
        QFETCH(bool, isLink);
        QFETCH(timespec, linkMade);
        QFETCH(timespec, targetMade);
        QFETCH(mode_t, targetType);
        QFETCH(dev_t, targetDevice);
        QFETCH(uid_t, targetOwner);
        QFETCH(VirtualPortLink, state);
        struct stat link = linkMadeAt(linkMade);
        // Only the type changes. The stamps stay equal, which would be Live for a real link.
        if (!isLink)
            link.st_mode = S_IFCHR | 0620;
        QCOMPARE(virtualPortLink(link,
                                 nodeMadeAt(targetMade, targetType, targetDevice, targetOwner), me),
                 state);
    }

    // The kernel stamps a pty as the rule needs: the program's own pty stays
    // live however much goes through it; the pty given out again after the
    // link is stale.
    void theKernelsPtys() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString link = folder.filePath(QStringLiteral("device"));
        const QByteArray encoded = QFile::encodeName(link);
        auto own = std::make_unique<Pty>();
        QVERIFY(QFile::link(own->slavePath(), link));
        QCOMPARE(virtualPortLink(encoded), VirtualPortLink::Live);

        // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps the write from waiting.
        const int slave = ::open(QFile::encodeName(own->slavePath()).constData(),
                                 O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(slave >= 0);
        QCOMPARE(::write(slave, "to the device\r", 14), ssize_t(14));
        QTRY_COMPARE(own->received(), QByteArray("to the device\r"));
        own->write("from the device\r\n");
        QCOMPARE(virtualPortLink(encoded), VirtualPortLink::Live);
        // Copied now, since own is gone by the time the path is needed to claim the number again.
        const QString slavePath = own->slavePath();
        ::close(slave);
        own.reset();
        // The kernel gives the lowest free number out next: a test beside this one
        // may have taken it already, and the link then leads to its pty.
        const VirtualPortLink afterClose = virtualPortLink(encoded);
        // Stale with the slave present points to a newer pty under the old number. Stale with
        // nothing there is no reason to skip and fails the comparison below.
        if (afterClose == VirtualPortLink::Stale && QFile::exists(slavePath))
            QSKIP("another process took the pty's number as it was freed");
        QCOMPARE(afterClose, VirtualPortLink::NoDevice);

        // The link itself is not touched again. Only the pty behind its path changes, so the step
        // from NoDevice to Stale comes from the new pty's stamp.
        const auto stranger = ptyTakingOver(slavePath, link);
        if (!stranger)
            QSKIP("another process holds the pty's number");
        QCOMPARE(virtualPortLink(encoded), VirtualPortLink::Stale);
    }
};

QTEST_GUILESS_MAIN(tst_VirtualPortLink)
#include "tst_virtualportlink.moc"
