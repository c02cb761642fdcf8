#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/SimulatedDevice.h"
#include "support/XDriver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// From Exit to the end of the process: the window is gone, and nothing the
// program still does may keep a user's shell or script waiting.
constexpr qint64 endAfterExitMs = 200;

} // namespace

// The real program under X, worked with the keys alone, as by a user without
// a mouse, and read over the accessibility bus as a screen reader reads it:
// the menu bar opens with F10 or a lone Alt, and from there Detect, the
// simulated device's port, Connect, a command line and Exit.
class tst_KeyboardOnly final : public QObject {
    Q_OBJECT
    QProcess m_program;
    XDriver m_x;

    AtspiAnswer ask(const QStringList& path, bool tree = false) {
        return askAtspi({.path = path,
                         .role = QStringLiteral("menu item"),
                         .tree = tree,
                         .pid = m_program.processId()});
    }
    // The entries of an open menu as the keys walk them: those shown, in order.
    QList<QJsonObject> shownEntries(const QString& menu) {
        QList<QJsonObject> shown;
        for (const QJsonObject& entry :
             controlsBelow(ask({menu}, true).object, {QStringLiteral("menu item")})) {
            if (entry[u"states"].toArray().contains(QStringLiteral("showing")))
                shown << entry;
        }
        return shown;
    }
    bool isShowing(const QStringList& path) {
        return ask(path).hasState(QStringLiteral("showing"));
    }

private slots:
    void cleanup() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void connectAndExitWithTheKeysAlone() {
        SimulatedDevice sim(QStringLiteral("keys"));
        QVERIFY(sim.start());
        m_program.start(QStringLiteral(GLCDTERM_PATH), QStringList());
        QVERIFY(m_program.waitForStarted());
        QVERIFY(m_x.findWindow());
        m_x.focusWindow();

        // F10 drops the first menu down, its first entry chosen; Right goes on to Port.
        m_x.keys({QStringLiteral("F10")});
        QTRY_VERIFY(isShowing({"Menu", "Connect"}));
        m_x.keys({QStringLiteral("Right")});
        QTRY_VERIFY(isShowing({"Port", "Detect"}));
        QVERIFY(!isShowing({"Menu", "Connect"}));
        m_x.keys({QStringLiteral("Return")});
        QTRY_VERIFY(!isShowing({"Port", "Detect"}));

        // The device's port, found in the open menu by what it says.
        m_x.keys({QStringLiteral("F10"), QStringLiteral("Right")});
        QTRY_VERIFY(isShowing({"Port", "Detect"}));
        const QList<QJsonObject> entries = shownEntries(QStringLiteral("Port"));
        qsizetype downs = -1;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i][u"description"].toString().contains(sim.linkPath()))
                downs = i;
        }
        QVERIFY2(downs > 0, qPrintable(sim.linkPath()));
        const QString port = entries[downs][u"name"].toString();
        m_x.keys(QStringList(downs, QStringLiteral("Down")) << QStringLiteral("Return"));
        QTRY_VERIFY(ask({"Port", port}).hasState(QStringLiteral("checked")));

        // Connect is the first entry of the first menu; the keys then go to the command entry.
        m_x.keys({QStringLiteral("F10"), QStringLiteral("Return")});
        QTRY_VERIFY(ask({"Menu", "Disconnect"}).error.isEmpty());
        m_x.type(QStringLiteral("ver"));
        m_x.keys({QStringLiteral("Return")});

        // A lone Alt opens the menu too: Disconnect, then Exit.
        m_x.keys({QStringLiteral("Alt"), QStringLiteral("Down")});
        QTRY_VERIFY(ask({"Menu", "Exit"}).hasState(QStringLiteral("focused")));
        QElapsedTimer sinceExit;
        sinceExit.start();
        m_x.key(QStringLiteral("Return"));
        QVERIFY(m_program.waitForFinished(5000));
        const qint64 endedAfter = sinceExit.elapsed();
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
        QVERIFY2(endedAfter <= endAfterExitMs, qPrintable(QString::number(endedAfter)));

        QVERIFY(sim.stop(SIGTERM));
        QVERIFY(sim.counts());
        QCOMPARE(sim.counts()->commands, 1);
    }
};

GLCDTERM_ATSPI_TEST_MAIN(tst_KeyboardOnly)
#include "tst_keyboardonly.moc"
