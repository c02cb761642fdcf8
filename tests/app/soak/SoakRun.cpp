/*
 * Puts the terminal's window through rounds of work against a simulated device and counts what
 * gets lost. run() starts the simulator first, then the window, chooses the port once and
 * connects; a round then sends lines, uploads a picture, reconnects and, if time is left, floods.
 * Checks that fail in a round are added to m_figures.problems in words and the rounds go on, so
 * one run can tell of several faults. m_serial is shared by marks and pictures and only grows,
 * which keeps a round's lines apart from those already in the console.
 */
#include "SoakRun.h"

#include "ProcessFigures.h"
#include "ShownLines.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"

#include "serial/SysfsDeviceLister.h"
#include "support/ArrivingLines.h"
#include "support/BmpFixture.h"
#include "support/DisplayCheck.h"
#include "terminal/widgets/ConsoleView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>

#include <csignal>

namespace {

constexpr int floodSeconds = 20;
constexpr int burstLines = 500;
constexpr int linesDuringFlood = 20;
constexpr int reconnectCycles = 10;
constexpr std::chrono::milliseconds shortWait{10'000};

// What the simulator floods with: 1 to 80 printable characters.
bool isFloodLine(const QString& line) {
    return !line.isEmpty() && line.size() <= 80
           && std::ranges::all_of(line, [](QChar c) { return c >= u' ' && c <= u'~'; });
}

// The device answers a command line with the same line behind "? ", so "mark 3" is looked for as
// "? mark 3".
QString reply(const QString& line) { return QStringLiteral("? ") + line; }

// The first shown line that differs from the expected one, with the line after it.
QString firstDifference(const QStringList& shown, const QStringList& expected) {
    // Shown a, c, d against a, b, c, d gives c", then "d, as the caller's message has the outer
    // quotes. A surplus line counts as a difference; a list that is only cut short has none, which
    // the last return tells.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i >= expected.size() || shown[i] != expected[i])
            return shown.mid(i, 2).join(QStringLiteral("\", then \"")).left(200);
    }
    return shown.size() < expected.size() ? QStringLiteral("(the rest did not show)")
                                          : QStringLiteral("(none)");
}

} // namespace

SoakRun::SoakRun(std::chrono::seconds duration, QString workFolder)
    : m_duration(duration)
    , m_folder(std::move(workFolder))
    , m_sim(QStringLiteral("soak"), m_folder + QStringLiteral("/display.png")) {}

bool SoakRun::run() {
    m_clock.start();
    if (!m_sim.start()) {
        m_figures.problems << QStringLiteral("the simulator did not start");
        return false;
    }
    m_driver = std::make_unique<WindowDriver>(std::make_unique<SysfsDeviceLister>());
    if (!waitFor([this] { return m_driver->entryFor(m_sim.linkPath()) != 0; }, shortWait,
                 QStringLiteral("the simulated port in the Port menu")))
        return false;
    m_port = m_driver->entryFor(m_sim.linkPath());
    m_driver->choose(m_port);
    connect();
    // Taken before the first round, this sample gives noteWhenFull() its starting line; the trends
    // leave it out, as they do the last one.
    sample();
    while (!isRunningOut()) {
        // A device that did not come back is plugged in again, so that one fault
        // does not fail every round after it.
        if (!m_sim.isRunning() && m_sim.start())
            connect();
        lineBurst(burstLines);
        upload();
        reconnects(reconnectCycles);
        if (!isRunningOut())
            floodAfterReturn();
        sample();
    }
    m_driver->clickConnect();
    m_driver->window().close();
    // The window goes before the simulator, so that stopping the device is not a lost connection
    // to it. The last sample is thus taken without a console and has 0 console lines.
    m_driver.reset();
    if (!m_sim.stop(SIGTERM))
        m_figures.problems << QStringLiteral("the simulator did not end");
    sample();
    return m_figures.problems.isEmpty();
}

// With 60 s given, 30 s elapsed still allow a round (60 > 60 is false) and 31 s do not. Less than
// 30 s given means no round at all.
bool SoakRun::isRunningOut() const {
    // A flood round takes its flood and some seconds more.
    return m_clock.elapsed() / 1000 + floodSeconds + 10 > m_duration.count();
}

// A wait in vain is recorded as a problem here, so callers that ignore the result still fail the
// run.
bool SoakRun::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                      const QString& what) {
    if (runUntil(condition, timeout))
        return true;
    m_figures.problems
        << QStringLiteral("%1 s: waited in vain for %2").arg(m_clock.elapsed() / 1000).arg(what);
    return false;
}

void SoakRun::connect() {
    if (m_driver->message())
        m_driver->message()->button(QMessageBox::Ok)->click();
    m_driver->clickConnect();
    if (!m_driver->connected())
        m_figures.problems << QStringLiteral("%1 s: Connect failed: %2")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(m_driver->message() ? m_driver->message()->text()
                                                           : QString());
}

QString SoakRun::sendMark() {
    const QString mark = QStringLiteral("mark %1").arg(++m_serial);
    m_driver->typeLine(mark);
    return reply(mark);
}

// Numbers start at 0 in each call: after mark 4 the lines are soak 4.0, soak 4.1 and on. The flood
// calls this repeatedly under one mark, so its lines repeat and a loss shows only in their order
// and number.
void SoakRun::sendLines(int count, QStringList& expected) {
    for (int i = 0; i < count; ++i) {
        const QString line = QStringLiteral("soak %1.%2").arg(m_serial).arg(i);
        m_driver->typeLine(line);
        expected << reply(line);
    }
    m_figures.linesSent += count;
}

void SoakRun::lineBurst(int count) {
    const QString mark = sendMark();
    QStringList expected;
    sendLines(count, expected);
    const auto shown = [&] { return shownLinesAfter(m_driver->console(), mark); };
    waitFor([&] { return shown() && shown()->size() >= count; }, shortWait,
            QStringLiteral("the replies of %1 command lines").arg(count));
    const auto lines = shown().value_or(QStringList());
    m_figures.linesShown +=
        std::ranges::count_if(lines, [&](const QString& line) { return expected.contains(line); });
    if (lines != expected)
        m_figures.problems << QStringLiteral("%1 s: %2 replies expected, %3 lines shown, "
                                             "the first that differs: \"%4\"")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(count)
                                  .arg(lines.size())
                                  .arg(firstDifference(lines, expected));
}

void SoakRun::upload() {
    // A full round raises the serial by four, so the first seeds are 2, 6 and 10, and successive
    // uploads ask for different pictures.
    const int seed = int(++m_serial % 97);
    const QImage picture = testPicture(seed);
    const QString path = m_folder + QStringLiteral("/picture.bmp");
    writeFile(path, bmpFile(picture));
    m_driver->loadPicture(path);
    m_driver->click(u"SendImg");
    QWidget* const sendImg = m_driver->widget(u"SendImg");
    // Asked relative to its parent, the button tells its own state and not that of a disabled
    // ancestor; its going disabled is taken as the end of the upload.
    waitFor([&] { return !sendImg->isEnabledTo(sendImg->parentWidget()); }, shortWait,
            QStringLiteral("the upload to end"));

    const QString png = m_folder + QStringLiteral("/display.png");
    const bool drawn = runUntil([&] { return displayShows(png, picture); }, shortWait);
    ++m_figures.uploads;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            m_figures.pixelsSent += qRed(picture.pixel(x, y)) < 255;
    // A negative result is kept out of the total but is still reported as a problem, since it is
    // not 0.
    const int wrong = drawn ? 0 : displayDifference(png, picture);
    m_figures.pixelsWrong += std::max(wrong, 0);
    if (wrong != 0)
        m_figures.problems << QStringLiteral(
                                  "%1 s: the display differs from picture %2 in %3 pixels")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(seed)
                                  .arg(wrong);
}

void SoakRun::reconnects(int count) {
    for (int i = 0; i < count; ++i) {
        m_driver->clickConnect();
        connect();
        ++m_figures.reconnects;
    }
    lineBurst(linesDuringFlood);
}

void SoakRun::floodAfterReturn() {
    // The device goes, by turns as if unplugged and as if it crashed, and comes
    // back under the same name, flooding.
    const int signal = m_figures.floods % 2 == 0 ? SIGTERM : SIGKILL;
    // The count of floods is raised only at the end of a complete one, so a round that returns
    // early is tried again with the same signal: 0 floods gives SIGTERM, 1 gives SIGKILL.
    if (!m_sim.stop(signal)) {
        m_figures.problems << QStringLiteral("the simulator did not end");
        return;
    }
    waitFor([this] { return !m_driver->connected() && m_driver->message(); }, shortWait,
            QStringLiteral("the window to tell that the device was lost"));
    if (!m_sim.start({QStringLiteral("--flood"), QStringLiteral("--flood-seconds"),
                      QString::number(floodSeconds)})) {
        m_figures.problems << QStringLiteral("the simulator did not start again");
        return;
    }
    ++m_figures.deviceReturns;
    // The port was chosen once, in run(), and connect() does not choose again; the name has to
    // keep its number for that choice to hold.
    if (m_driver->entryFor(m_sim.linkPath()) != m_port)
        m_figures.problems << QStringLiteral("the device came back under another number");
    connect();
    // The console drops its oldest lines many times a second during a flood, so
    // each line is checked as it shows, from the reply to the mark on.
    bool afterMark = false;
    QString mark;
    QStringList expected;
    QStringList replies;
    const auto check = [&](const QString& line) {
        if (!afterMark)
            afterMark = line == mark;
        // A flood line may start with "? " too, one in some ten thousand.
        else if (line.startsWith(u"? soak "))
            replies << line;
        else if (isFloodLine(line))
            ++m_figures.floodLinesShown;
        else
            m_figures.problems << QStringLiteral("%1 s: not a flood line: %2")
                                      .arg(m_clock.elapsed() / 1000)
                                      .arg(line.left(100));
    };
    // Watching starts before the mark is typed, and mark is captured by reference, so the value
    // set below is what the lines are compared with.
    const ArrivingLines arriving(m_driver->console(), [&](qint64, QByteArrayView line) {
        check(QString::fromLatin1(line));
    });
    QElapsedTimer flood;
    flood.start();
    mark = sendMark();
    // Lines that go and come back while the flood runs.
    while (flood.elapsed() < floodSeconds * 1000 + 1000) {
        sendLines(linesDuringFlood, expected);
        runFor(std::chrono::milliseconds(500));
        noteWhenFull();
    }
    waitFor([this] { return isQuiet(); }, shortWait, QStringLiteral("the flood to end"));
    if (!afterMark)
        m_figures.problems << QStringLiteral("%1 s: the reply to the flood's mark did not show")
                                  .arg(m_clock.elapsed() / 1000);
    ++m_figures.floods;
    m_figures.linesShown += replies.size();
    if (replies != expected)
        m_figures.problems << QStringLiteral("%1 s: %2 replies expected during the flood, %3 shown")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(expected.size())
                                  .arg(replies.size());
}

// Each call runs the event loop for half a second, so lines still on their way can arrive between
// the two readings.
bool SoakRun::isQuiet() {
    const LineStore& lines = m_driver->console().lines();
    const auto state = [&] { return std::pair(lines.last(), lines.characters()); };
    const auto before = state();
    runFor(std::chrono::milliseconds(500));
    return state() == before;
}

void SoakRun::noteWhenFull() {
    const qint64 first = m_driver->console().lines().first();
    if (m_firstLine < 0)
        m_firstLine = first;
    else if (m_figures.secondsAtBound < 0 && first != m_firstLine)
        m_figures.secondsAtBound = m_clock.elapsed() / 1000;
}

void SoakRun::sample() {
    if (m_driver)
        noteWhenFull();
    const QString self = QStringLiteral("self");
    m_figures.samples.append(
        {m_clock.elapsed() / 1000, openDescriptorCount(self), threadCount(self), residentKiB(self),
         m_driver ? int(lineCount(m_driver->console())) : 0, openDescriptorTargets(self)});
}
