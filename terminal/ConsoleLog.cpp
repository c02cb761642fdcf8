#include "terminal/ConsoleLog.h"

#include "terminal/LogWriter.h"

#include <QDateTime>

ConsoleLog::ConsoleLog(QObject* parent)
    : QObject(parent) {
    m_handOverTimer.setSingleShot(true);
    connect(&m_handOverTimer, &QTimer::timeout, this, &ConsoleLog::handOver);
}

// What the log's owner is made of may be gone already: nothing is told.
ConsoleLog::~ConsoleLog() {
    if (running())
        finish();
}

void ConsoleLog::start(const QString& path) {
    stop();
    if (!m_writer) {
        // The writer's reports come to the window's thread as queued calls,
        // which the log's going cancels.
        m_writer = std::make_unique<LogWriter>(
            backlogLimit,
            [this](quint64 session, const QString& reason) {
                QMetaObject::invokeMethod(
                    this, [this, session, reason] { writer_failed(session, reason); },
                    Qt::QueuedConnection);
            },
            [this] {
                QMetaObject::invokeMethod(this, &ConsoleLog::caughtUp, Qt::QueuedConnection);
            });
    }
    m_path = path;
    m_session = m_writer->open(path);
    m_inLine = false;
    emit runningChanged();
}

void ConsoleLog::stop() {
    if (!running())
        return;
    finish();
    m_path.clear();
    emit runningChanged();
}

void ConsoleLog::finish() {
    endOpenLine();
    handOver();
    m_writer->close();
}

bool ConsoleLog::behind() const { return m_writer && m_writer->behind(); }

// The rest of a line end that came later is in the file already, as its LF.
void ConsoleLog::received(std::span<const DeviceLine> lines, qint64 arrival) {
    if (!running())
        return;
    for (const DeviceLine& line : lines) {
        if (line.kind == DeviceLine::Kind::MoreEnd)
            continue;
        if (!m_inLine && m_withTimes && (!line.bytes.isEmpty() || line.ended())) {
            stamp(arrival);
            m_gathered.append(m_stamp.data(), qsizetype(m_stamp.size()));
        }
        m_gathered.append(line.bytes.data(), line.bytes.size());
        if (line.ended())
            m_gathered.append('\n');
        m_inLine = line.ended() ? false : m_inLine || !line.bytes.isEmpty();
    }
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
    stamp(QDateTime::currentMSecsSinceEpoch());
    m_gathered.append("[glcdterm ");
    m_gathered.append(m_stamp.data(), qsizetype(m_stamp.size()) - 1);
    m_gathered.append("] ");
    m_gathered.append(text.toLatin1());
    m_gathered.append('\n');
    grew();
}

// A line that a marker or the link's end breaks into ends where it was.
void ConsoleLog::endOpenLine() {
    if (m_inLine)
        m_gathered.append('\n');
    m_inLine = false;
}

// "YYYY-MM-DD HH:MM:SS.mmm " in local time. The date and time to the second
// are worked out once a second: under a flood that is once for many lines.
void ConsoleLog::stamp(qint64 msecsSinceEpoch) {
    const qint64 second = msecsSinceEpoch / 1000;
    if (second != m_stampedSecond) {
        m_stampedSecond = second;
        const QByteArray text = QDateTime::fromSecsSinceEpoch(second)
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."))
                                    .toLatin1();
        std::copy_n(text.constData(), std::min<qsizetype>(text.size(), 20), m_stamp.begin());
    }
    const int milliseconds = int(msecsSinceEpoch % 1000);
    m_stamp[20] = char('0' + milliseconds / 100);
    m_stamp[21] = char('0' + milliseconds / 10 % 10);
    m_stamp[22] = char('0' + milliseconds % 10);
    m_stamp[23] = ' ';
}

void ConsoleLog::grew() {
    if (m_gathered.size() >= handOverSize)
        handOver();
    else if (!m_handOverTimer.isActive())
        m_handOverTimer.start(handOverTime);
}

void ConsoleLog::handOver() {
    m_handOverTimer.stop();
    if (m_gathered.isEmpty())
        return;
    m_writer->write(std::exchange(m_gathered, {}));
    // Room for what a read brings past the size, its times included: the lines
    // gathered are not copied to a larger block on their way.
    m_gathered.reserve(2 * handOverSize);
}

void ConsoleLog::writer_failed(quint64 session, const QString& reason) {
    if (session != m_session || !running())
        return;
    const QString path = m_path;
    m_gathered.clear();
    m_handOverTimer.stop();
    m_writer->close();
    m_path.clear();
    emit runningChanged();
    emit failed(QStringLiteral("%1: the console could not be logged (%2).").arg(path, reason));
}
