#include "sim/PortLink.h"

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
    void refusesASecondRunUnderTheSameName();

private:
    [[nodiscard]] QString inFolder(const QString& name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_target;
};

void tst_PortLink::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Any existing file stands in for the pty's slave.
    m_target = inFolder(QStringLiteral("slave"));
    QFile target(m_target);
    QVERIFY(target.open(QIODevice::WriteOnly));
}

void tst_PortLink::announcesAndWithdraws() {
    QString error;
    auto link = PortLink::create(m_folder->path(), QStringLiteral("my device"), m_target, error);
    QVERIFY2(link, qPrintable(error));
    QCOMPARE(link->path(), inFolder(QStringLiteral("my device")));
    QCOMPARE(QFileInfo(link->path()).symLinkTarget(), m_target);
    QVERIFY(QFileInfo::exists(inFolder(QStringLiteral(".my device.owner"))));
    link.reset();
    // Nothing of the run is left: neither the link nor its owner file.
    QCOMPARE(QDir(m_folder->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("slave")});
}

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
    QString error;
    QVERIFY(!PortLink::create(m_folder->path(), name, m_target, error));
    QVERIFY(!error.isEmpty());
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
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    if (isLink)
        QVERIFY(QFile::link(other, path));
    else
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));

    QString error;
    QVERIFY(!PortLink::create(m_folder->path(), QStringLiteral("taken"), m_target, error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(QFileInfo(path).isSymLink(), isLink);
    QVERIFY(QFileInfo::exists(path));
}

void tst_PortLink::replacesLeftOverLink() {
    const QString path = inFolder(QStringLiteral("left over"));
    QVERIFY(QFile::link(inFolder(QStringLiteral("gone")), path));
    QString error;
    const auto link =
        PortLink::create(m_folder->path(), QStringLiteral("left over"), m_target, error);
    QVERIFY2(link, qPrintable(error));
    QCOMPARE(QFileInfo(path).symLinkTarget(), m_target);
}

void tst_PortLink::leavesALinkItNoLongerOwns() {
    QString error;
    auto link = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target, error);
    QVERIFY2(link, qPrintable(error));
    const QString other = inFolder(QStringLiteral("other slave"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    QVERIFY(QFile::remove(link->path()));
    QVERIFY(QFile::link(other, link->path()));
    const QString path = link->path();
    link.reset();
    QCOMPARE(QFileInfo(path).symLinkTarget(), other);
}

// A run that dies leaves its link pointing at its pty, whose number the system
// may already have handed to someone else: the next run must still start.
void tst_PortLink::replacesTheLinkOfACrashedRun() {
    const QString reused = inFolder(QStringLiteral("reused slave"));
    QVERIFY(QFile(reused).open(QIODevice::WriteOnly));
    const pid_t child = ::fork();
    if (child == 0) {
        QString error;
        const auto link =
            PortLink::create(m_folder->path(), QStringLiteral("device"), reused, error);
        ::_exit(link ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(QFileInfo(inFolder(QStringLiteral("device"))).symLinkTarget(), reused);

    QString error;
    const auto link = PortLink::create(m_folder->path(), QStringLiteral("device"), m_target, error);
    QVERIFY2(link, qPrintable(error));
    QCOMPARE(QFileInfo(link->path()).symLinkTarget(), m_target);
}

void tst_PortLink::refusesASecondRunUnderTheSameName() {
    QString error;
    const auto first =
        PortLink::create(m_folder->path(), QStringLiteral("device"), m_target, error);
    QVERIFY2(first, qPrintable(error));
    const QString other = inFolder(QStringLiteral("other slave"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    QVERIFY(!PortLink::create(m_folder->path(), QStringLiteral("device"), other, error));
    QVERIFY2(error.contains(first->path()), qPrintable(error));
    QCOMPARE(QFileInfo(first->path()).symLinkTarget(), m_target);
}

QTEST_GUILESS_MAIN(tst_PortLink)
#include "tst_portlink.moc"
