#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/RunUntil.h"
#include "support/SimulatedDevice.h"
#include "support/XDriver.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// From Exit to the end of the process: the window is gone, and nothing the
// program still does may keep a user's shell or script waiting. It takes
// some 30 to 70 ms; the sanitizers' build takes two to three times as long.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 endAfterExitMs = 500;
#else
constexpr qint64 endAfterExitMs = 200;
#endif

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
    [[nodiscard]] bool startProgram(const QStringList& arguments = {}) {
        m_program.start(QStringLiteral(GLCDTERM_PATH), arguments);
        if (!m_program.waitForStarted() || !m_x.findWindow(m_program.processId()))
            return false;
        m_x.focusWindow();
        return true;
    }
    // Exit, the second entry of the open first menu, pressed: the time from
    // it to the end of the program, which must end by itself, and well.
    qint64 exitPressed() {
        QElapsedTimer sinceExit;
        sinceExit.start();
        m_x.key(QStringLiteral("Return"));
        if (!m_program.waitForFinished(5000))
            return -1;
        const qint64 endedAfter = sinceExit.elapsed();
        const bool clean =
            m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
        return clean ? endedAfter : -1;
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
        QVERIFY(startProgram());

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
        const qint64 endedAfter = exitPressed();
        QVERIFY2(endedAfter >= 0 && endedAfter <= endAfterExitMs,
                 qPrintable(QString::number(endedAfter)));

        QVERIFY(sim.stop(SIGTERM));
        QVERIFY(sim.counts());
        QCOMPARE(sim.counts()->commands, 1);
    }

    // A large picture still being read when the window closes holds nothing up:
    // its result has nowhere to go.
    void exitWhileAPictureIsRead() {
        QTemporaryDir folder;
        const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
        // Noise, at the largest size the toolkit reads whole, is slow to decode.
        QImage picture(8000, 4000, QImage::Format_RGB32);
        quint32 noise = 1;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (noise >> 8);
            }
        }
        QVERIFY(picture.save(photo, "JPEG", 100));
        QVERIFY(startProgram());

        // The keyboard is in the console at start; the preview is next, its
        // context menu offers the fit, and the file dialog takes the name.
        m_x.keys({QStringLiteral("Tab"), QStringLiteral("Menu"), QStringLiteral("Down"),
                  QStringLiteral("Return")});
        QTRY_VERIFY(m_x.focusWindowTitled(QStringLiteral("Choose a picture to fit")));
        m_x.type(photo);
        m_x.key(QStringLiteral("Return"));
        // At once, while the picture is read: the keys wait in line for the window.
        m_x.focusWindow();
        m_x.key(QStringLiteral("F10"));
        m_x.key(QStringLiteral("Down"));
        const qint64 endedAfter = exitPressed();
        QVERIFY2(endedAfter >= 0 && endedAfter <= endAfterExitMs,
                 qPrintable(QString::number(endedAfter)));
    }

    // A log whose pipe takes nothing, under a flood: the program still ends
    // within a second of Exit, and its last word counts the lines left unwritten.
    void exitWhileTheLogTakesNothing() {
        SimulatedDevice sim(QStringLiteral("stalled-log"));
        QVERIFY(sim.start({QStringLiteral("--flood")}));
        QTemporaryDir folder;
        const QString fifo = folder.filePath(QStringLiteral("log.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([&] { ::close(reader); });
        QVERIFY(startProgram(
            {sim.linkPath(), QStringLiteral("--connect"), QStringLiteral("--log"), fifo}));
        // The pipe holds what it can, and the log fills behind it.
        pollfd logged{reader, POLLIN, 0};
        QVERIFY(runUntil([&] { return ::poll(&logged, 1, 0) == 1; }, 10s));
        runFor(1s);

        m_x.keys({QStringLiteral("F10")});
        QTRY_VERIFY(ask({"Menu", "Disconnect"}).hasState(QStringLiteral("showing")));
        m_x.key(QStringLiteral("Down"));
        QElapsedTimer sinceExit;
        sinceExit.start();
        m_x.key(QStringLiteral("Return"));
        QVERIFY(m_program.waitForFinished(5000));
        QVERIFY2(sinceExit.elapsed() <= 1000, qPrintable(QString::number(sinceExit.elapsed())));
        QCOMPARE(m_program.exitCode(), 0);
        const QList<QByteArray> said = m_program.readAllStandardError().trimmed().split('\n');
        const QRegularExpression left(
            QStringLiteral(
                "^glcdterm: %1: the console could not be logged \\(it was ended while "
                "waiting for a reader of the pipe; [1-9]\\d* lines were not written\\)\\.$")
                .arg(QRegularExpression::escape(fifo)));
        QVERIFY2(left.match(QString::fromLocal8Bit(said.last())).hasMatch(),
                 said.last().constData());
    }
};

GLCDTERM_ATSPI_TEST_MAIN(tst_KeyboardOnly)
#include "tst_keyboardonly.moc"
