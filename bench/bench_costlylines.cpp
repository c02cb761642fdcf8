// Text that once cost far more than other text, in the real window: a 5 MB
// line full of TABs with no line end, written to a pty as fast as it takes it,
// timed until the console holds all of it, with the lateness of the window's
// answer to an event due every 5 ms; and the screen clear of a full console
// while a screen reader listens on the accessibility bus to its text changes,
// timed on the window's thread.

#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/FakeDeviceLister.h"
#include "support/Figure.h"
#include "support/LatencyProbe.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "terminal/widgets/ConsoleView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype tabLineBytes = 5'000'000;
constexpr double takenInGoalS = 0.5;
constexpr double latenessGoalMs = 20;
constexpr double clearGoalMs = 20;
constexpr qsizetype fullLineLength = 62; // with its end, 63 characters a line

int fail(const char* why) {
    std::fprintf(stderr, "bench_costlylines: %s\n", why);
    return 2;
}

// The TAB line through a pty of this bench's own, written from a thread of its
// own with blocking writes, so that the writer waits for the window's reads.
bool tabLine(const QString& slavePath, int master) {
    WindowDriver driver(machineWith(slavePath));
    if (!driver.connectToOnlyPort())
        return false;
    const ConsoleView& console = driver.console();
    const QByteArray line(tabLineBytes, '\t');
    // What the connection set going (a repaint, the bus told) is done first.
    runFor(300ms);
    LatencyProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        for (qsizetype done = 0; done < line.size();) {
            const auto n = ::write(master, line.data() + done, size_t(line.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    });
    const bool whole = runUntil(
        [&] { return console.lines().content(console.lines().last()).size() == line.size(); }, 60s,
        1ms);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    probe.stop();
    writer.join();
    if (!whole)
        return false;
    report(QStringLiteral("TAB line: taken in"), seconds, QStringLiteral("s"), Goal::AtMost,
           takenInGoalS, QStringLiteral("5 MB of TABs with no line end, through a pty"));
    report(QStringLiteral("TAB line: event lateness, worst"), probe.worst().count(),
           QStringLiteral("ms"), Goal::AtMost, latenessGoalMs,
           QStringLiteral("99th percentile %1 ms, %2 events")
               .arg(probe.percentile(0.99).count(), 0, 'f', 2)
               .arg(probe.count()));
    return true;
}

// A screen reader listens on the accessibility bus, as one would.
bool clearWithAReader() {
    WindowDriver driver;
    if (!driver.waitExposed())
        return false;
    ConsoleView& console = driver.console();
    const QByteArray line = QByteArray(fullLineLength, 'x') + "\r\n";
    for (qint64 n = 0; n < ConsoleView::scrollbackLines; ++n)
        receive(console, line);
    runFor(100ms);
    const qint64 characters = console.lines().characters();
    AtspiListener reader(atspiTextChanges);
    if (!reader.start())
        return false;
    runFor(300ms);
    QElapsedTimer clock;
    clock.start();
    receive(console, "\x1b[2J\r\n");
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    runFor(300ms);
    const QList<QJsonObject> heard = reader.heard();
    const bool told = std::ranges::any_of(heard, [&](const QJsonObject& event) {
        return event[u"type"].toString() == u"object:text-changed:delete"
               && event[u"length"].toInteger() == characters;
    });
    if (console.lines().characters() != 0 || !told)
        return false;
    report(QStringLiteral("clear with a reader listening: window stalled"), ms,
           QStringLiteral("ms"), Goal::AtMost, clearGoalMs,
           QStringLiteral("%1 characters cleared").arg(characters));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const AtspiSession session;
    if (!session.failure().isEmpty())
        return fail(qPrintable(session.failure()));
    QApplication app(argc, argv);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return fail("openpty failed");
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    const bool tabs = tabLine(QString::fromLocal8Bit(name), master);
    ::close(master);
    ::close(slave);
    if (!tabs)
        return fail("the TAB line did not arrive whole");
    if (!clearWithAReader())
        return fail("the clear did not empty the console, or the reader did not hear it whole");
    return benchExitCode();
}
