#include "terminal/ConsoleLog.h"

#include "terminal/LogWriter.h"

#include <QDateTime>

#include <limits>

ConsoleLog::ConsoleLog(QObject* parent)
    : QObject(parent) {
    m_handOverTimer.setSingleShot(true);
    connect(&m_handOverTimer, &QTimer::timeout, this, &ConsoleLog::handOver);
    // A twentieth of the stall time: the log is given up soon after it.
    m_watch.setInterval(stallTime / 20);
    connect(&m_watch, &QTimer::timeout, this, &ConsoleLog::watch_Timeout);
}

ConsoleLog::~ConsoleLog() { (void)end(); }

void ConsoleLog::start(const QString& path) {
    stop();
    if (!m_writer) {
        // The writer's reports come to the window's thread as queued calls,
        // which the log's going cancels.
        m_writer = LogWriter::start(
            [this](const LogWriter::Failure& failure) {
                QMetaObject::invokeMethod(
                    this, [this, failure] { writer_failed(failure); }, Qt::QueuedConnection);
            },
            [this] {
                QMetaObject::invokeMethod(this, &ConsoleLog::roomMade, Qt::QueuedConnection);
            });
    }
    m_path = path;
    m_sessionPath = path;
    m_linesHandedOver = 0;
    // Numbered across writers: a writer given up on may still have reports under way.
    m_writer->open(path, ++m_session);
    m_inLine = false;
    m_watch.start();
    emit runningChanged();
}

// A reader that waits for room takes again.
void ConsoleLog::stop() {
    if (!running())
        return;
    finish();
    m_watch.stop();
    m_path.clear();
    emit runningChanged();
    QMetaObject::invokeMethod(this, &ConsoleLog::roomMade, Qt::QueuedConnection);
}

QString ConsoleLog::end() {
    if (!m_writer)
        return {};
    if (running()) {
        finish();
        m_watch.stop();
        m_path.clear();
    }
    const qint64 written = m_writer->quit(std::chrono::steady_clock::now() + closingTime);
    const QString waiting = m_writer->waitingOn();
    m_writer.reset();
    if (m_sessionPath.isEmpty() || m_linesHandedOver <= written)
        return {};
    return notWritten(QStringLiteral("it was ended while waiting for %1").arg(waiting), written);
}

void ConsoleLog::finish() {
    endOpenLine();
    handOver();
    m_writer->close();
}

qint64 ConsoleLog::room() const {
    if (!running())
        return std::numeric_limits<qint64>::max();
    return backlogLimit - m_writer->backlog() - m_gathered.textSize();
}

void ConsoleLog::waitForRoom() {
    if (m_writer)
        m_writer->wantTook();
}

// Only the bytes and the time are kept here: the text is the writer's to make.
void ConsoleLog::received(std::span<const DeviceLine> lines, qint64 arrival) {
    if (!running())
        return;
    m_gathered.receive(lines, arrival, m_withTimes, m_inLine);
    grew();
}

void ConsoleLog::endReceived() {
    if (!running())
        return;
    endOpenLine();
    grew();
}

void ConsoleLog::marker(QStringView text) {
    if (!running())
        return;
    endOpenLine();
    m_gathered.addMarker(text.toLatin1(), QDateTime::currentMSecsSinceEpoch());
    grew();
}

// A line that a marker or the link's end breaks into ends where it was.
void ConsoleLog::endOpenLine() {
    if (m_inLine)
        m_gathered.endLine();
    m_inLine = false;
}

void ConsoleLog::grew() {
    if (m_gathered.textSize() >= handOverSize)
        handOver();
    else if (!m_handOverTimer.isActive())
        m_handOverTimer.start(handOverTime);
}

void ConsoleLog::handOver() {
    m_handOverTimer.stop();
    if (m_gathered.isEmpty())
        return;
    m_linesHandedOver += m_gathered.lineEnds();
    if (m_handOverWatch)
        m_handOverWatch(m_gathered);
    m_writer->write(std::exchange(m_gathered, {}));
    // Room for what a read brings past the size: the lines gathered are not
    // copied to a larger block on their way.
    m_gathered.reserve(2 * handOverSize, handOverSize / 16);
}

// A log stopped already is told of too: the file was given up on after the stop.
void ConsoleLog::writer_failed(const LogWriter::Failure& failure) {
    if (failure.session != m_session || m_sessionPath.isEmpty())
        return;
    const QString text =
        failure.gaveUp ? notWritten(failure.reason, failure.linesWritten) : message(failure.reason);
    m_sessionPath.clear();
    if (running()) {
        m_writer->close();
        abandon();
    }
    emit failed(text);
    emit roomMade();
}

// The writer may be held in the kernel, in a write to a disk that does not
// answer: it is left to end by itself, and the next log has a writer of its own.
void ConsoleLog::watch_Timeout() {
    if (!running() || m_writer->waitingFor() < stallTime)
        return;
    const QString text = notWritten(QStringLiteral("it took nothing for %1 s, waiting for %2")
                                        .arg(stallTime.count())
                                        .arg(m_writer->waitingOn()),
                                    m_writer->linesWritten(m_session));
    m_sessionPath.clear();
    (void)m_writer->quit(std::chrono::steady_clock::now());
    m_writer.reset();
    abandon();
    emit failed(text);
    emit roomMade();
}

void ConsoleLog::abandon() {
    m_gathered = {};
    m_handOverTimer.stop();
    m_watch.stop();
    m_path.clear();
    emit runningChanged();
}

QString ConsoleLog::message(const QString& reason) const {
    return QStringLiteral("%1: the console could not be logged (%2).").arg(m_sessionPath, reason);
}

// The lines gathered and not handed over are lost with the rest.
QString ConsoleLog::notWritten(const QString& reason, qint64 linesWritten) const {
    const qint64 lines = m_linesHandedOver + m_gathered.lineEnds() - linesWritten;
    return message(QStringLiteral("%1; %2 %3 not written")
                       .arg(reason)
                       .arg(lines)
                       .arg(lines == 1 ? u"line was" : u"lines were"));
}
