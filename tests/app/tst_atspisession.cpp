#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The programs, other than this one, that run with `runtime` as their
// XDG_RUNTIME_DIR: all that a session started, and what they started in turn.
QList<qint64> programsOf(const QString& runtime) {
    const QByteArray entry = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    QList<qint64> pids;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 pid = name.toLongLong();
        QFile environment(QStringLiteral("/proc/%1/environ").arg(name));
        if (pid == 0 || pid == QCoreApplication::applicationPid()
            || !environment.open(QIODevice::ReadOnly))
            continue;
        if (environment.readAll().split('\0').contains(entry))
            pids << pid;
    }
    return pids;
}

} // namespace

// The accessibility session that the screen reader tests run in: the real
// program, started in it, is found on its bus by process id, and when the
// session ends nothing it started runs on.
class tst_AtspiSession final : public QObject {
    Q_OBJECT

private slots:
    void findsAProgramAndLeavesNothingRunning() {
        QString runtime;
        {
            const AtspiSession session;
            QVERIFY2(session.failure().isEmpty(), qPrintable(session.failure()));
            runtime = session.runtimePath();
            QProcess program;
            program.start(QStringLiteral(GLCDTERM_PATH), QStringList());
            QVERIFY(program.waitForStarted());

            const AtspiAnswer send = askAtspi({.path = {"SEND"}, .pid = program.processId()});
            QVERIFY2(send.error.isEmpty(), qPrintable(send.error));
            QCOMPARE(send.object[u"role"].toString(), "push button");
            // The X server, the two buses, the launcher and the registry.
            QVERIFY2(programsOf(runtime).size() >= 5,
                     qPrintable(QString::number(programsOf(runtime).size())));

            program.kill();
            QVERIFY(program.waitForFinished());
        }
        QTRY_COMPARE(programsOf(runtime), QList<qint64>());
    }
};

QTEST_MAIN(tst_AtspiSession)
#include "tst_atspisession.moc"
