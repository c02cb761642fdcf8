/*
 * Checks the named link that leads to the simulator's pty, from PortLink::create to its removal
 * when the object is destroyed. Several tests are about a name already in use: create replaces a
 * link whose target is gone, whose run has died or whose pty now belongs to someone else, and
 * refuses when a plain file, another live link or a running PortLink holds the name. The outcome
 * is read from the folder as well as from the returned result.
 */
#include "sim/PortLink.h"

#include "support/FailureText.h"
#include "support/Pty.h"
#include "support/PtyStranger.h"

#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

class tst_PortLink final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void announcesAndWithdraws();
    void refusesNames_data();
    void refusesNames();
    void keepsWhatIsThere_data();
    void keepsWhatIsThere();
    void replacesLeftOverLink();
    void leavesALinkItNoLongerOwns();
    void replacesTheLinkOfACrashedRun();
    void anotherProgramsLinkByItsPty_data();
    void anotherProgramsLinkByItsPty();
    void refusesASecondRunUnderTheSameName();

private:
    [[nodiscard]] QString inFolder(const QString& name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_target;
};

// Qt Test calls this before each test function and each data row, so no link or owner file carries
// over from one to the next.
void tst_PortLink::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Any existing file stands in for the pty's slave.
    m_target = inFolder(QStringLiteral("slave"));
    QFile target(m_target);
    QVERIFY(target.open(QIODevice::WriteOnly));
}

void tst_PortLink::announcesAndWithdraws() {
    auto made = PortLink::create(m_folder->path(), QStringLiteral("my device"), m_target);
    QVERIFY2(made.ok(), qPrintable(failureText(made)));
    auto& link = made.value();
    QCOMPARE(link->path(), inFolder(QStringLiteral("my device")));
    QCOMPARE(QFileInfo(link->path()).symLinkTarget(), m_target);
    QVERIFY(QFileInfo::exists(inFolder(QStringLiteral(".my device.owner"))));
    // Destroying the object is what withdraws the link. The listing below asks for Hidden because
    // the owner file's name starts with a dot, and for System because QDir lists a link with a
    // missing target only then.
    link.reset();
    // Nothing of the run is left: neither the link nor its owner file.
    QCOMPARE(QDir(m_folder->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("slave")});
}

// None of these names an entry directly inside the folder. With ../device a link would even land
// outside it, where removing the temporary folder does not reach.
void tst_PortLink::refusesNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("a path") << QStringLiteral("sub/device");
    QTest::newRow("leaving the folder") << QStringLiteral("../device");
}

void tst_PortLink::refusesNames() {
    QFETCH(QString, name);
    const auto made = PortLink::create(m_folder->path(), name, m_target);
    QVERIFY(!made.ok());
    QVERIFY(!made.failure().isEmpty());
    QCOMPARE(
        QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("slave")});
}

void tst_PortLink::keepsWhatIsThere_data() {
    QTest::addColumn<bool>("isLink");
    QTest::newRow("another device's link") << true;
    QTest::newRow("a plain file") << false;
}

void tst_PortLink::keepsWhatIsThere() {
    QFETCH(bool, isLink);
    const QString path = inFolder(QStringLiteral("taken"));
    const QString other = inFolder(QStringLiteral("other slave"));
    // The unnamed QFile creates the file and closes it within this statement. The file must exist,
    // or the link to it would count as left over and be replaced.
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    if (isLink)
        QVERIFY(QFile::link(other, path));
    else
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));

    const auto made = PortLink::create(m_folder->path(), QStringLiteral("taken"), m_target);
    QVERIFY(!made.ok());
    QVERIFY2(made.failure().contains(path), qPrintable(made.failure()));
    QCOMPARE(QFileInfo(path).isSymLink(), isLink);
    QVERIFY(QFileInfo::exists(path));
}

void tst_PortLink::replacesLeftOverLink() {
    const QString path = inFolder(QStringLiteral("left over"));
    // Nothing named gone is ever created, so this link dangles from the start.
    QVERIFY(QFile::link(inFolder(QStringLiteral("gone")), path));
    const auto made = PortLink::create(m_folder->path(), QStringLiteral("left over"), m_target);
    QVERIFY2(made.ok(), qPrintable(failureText(made)));
    QCOMPARE(QFileInfo(path).symLinkTarget(), m_target);
}

void tst_PortLink::leavesALinkItNoLongerOwns() {
    auto made = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target);
    QVERIFY2(made.ok(), qPrintable(failureText(made)));
    auto& link = made.value();
    const QString other = inFolder(QStringLiteral("other slave"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    QVERIFY(QFile::remove(link->path()));
    QVERIFY(QFile::link(other, link->path()));
    const QString path = link->path();
    // The name now belongs to someone else's link, so the withdrawal must not go by the name
    // alone.
    link.reset();
    QCOMPARE(QFileInfo(path).symLinkTarget(), other);
}

// A run that dies leaves its link pointing at its pty, whose number the system
// may already have handed to someone else: the next run must still start.
void tst_PortLink::replacesTheLinkOfACrashedRun() {
    const QString reused = inFolder(QStringLiteral("reused slave"));
    QVERIFY(QFile(reused).open(QIODevice::WriteOnly));
    // A process of its own plays the crashed run, because its death is what frees the name: a
    // PortLink still in use would make the next create fail.
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit runs no destructors, so the link and its owner file stay behind, and the child's
        // copy of m_folder does not delete the folder that the parent still uses.
        const auto made = PortLink::create(m_folder->path(), QStringLiteral("device"), reused);
        ::_exit(made.ok() ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure that the child is dead before the name is tried again. Its exit code 0
    // says that it did make the link.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The target exists, so the next create cannot replace this link merely because it dangles.
    QCOMPARE(QFileInfo(inFolder(QStringLiteral("device"))).symLinkTarget(), reused);

    const auto made = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target);
    QVERIFY2(made.ok(), qPrintable(failureText(made)));
    QCOMPARE(QFileInfo(made.value()->path()).symLinkTarget(), m_target);
}

void tst_PortLink::anotherProgramsLinkByItsPty_data() {
    QTest::addColumn<bool>("givenAway");
    QTest::newRow("its pty is live: kept") << false;
    QTest::newRow("its pty went to someone else: replaced") << true;
}

// A link that another program (socat, a script) made, with no owner file: it
// stays while it leads to that program's pty, and is left over once the pty
// has gone to someone else, though its target exists.
void tst_PortLink::anotherProgramsLinkByItsPty() {
    QFETCH(bool, givenAway);
    const QString path = inFolder(QStringLiteral("device"));
    // Declared outside the branches so that the pty stays open through create and the checks.
    // Closed earlier, its slave would vanish and the link would dangle.
    std::unique_ptr<Pty> pty;
    if (givenAway) {
        pty = strangerBehindNewLink(path);
        if (!pty)
            QSKIP("another process holds the pty's number");
    } else {
        pty = std::make_unique<Pty>();
        QVERIFY(QFile::link(pty->slavePath(), path));
    }
    // This holds in both rows, so whether the target exists cannot be what decides.
    QVERIFY(QFileInfo::exists(path));
    const auto made = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target);
    QCOMPARE(made.ok(), givenAway);
    QCOMPARE(QFileInfo(path).symLinkTarget(), givenAway ? m_target : pty->slavePath());
}

void tst_PortLink::refusesASecondRunUnderTheSameName() {
    // This one keeps its link until the test ends. Both are made in one process, so a name held by
    // the caller's own process is refused too. The second target differs, so the last check can
    // tell whose link is there.
    const auto first = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target);
    QVERIFY2(first.ok(), qPrintable(failureText(first)));
    const QString path = first.value()->path();
    const QString other = inFolder(QStringLiteral("other slave"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    const auto second = PortLink::create(m_folder->path(), QStringLiteral("device"), other);
    QVERIFY(!second.ok());
    QVERIFY2(second.failure().contains(path), qPrintable(second.failure()));
    QCOMPARE(QFileInfo(path).symLinkTarget(), m_target);
}

QTEST_GUILESS_MAIN(tst_PortLink)
#include "tst_portlink.moc"
