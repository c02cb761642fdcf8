#include "terminal/ConsoleLog.h"

#include "terminal/ConsoleLines.h"
#include "terminal/LogWriter.h"
#include "terminal/Traitement.h"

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
    m_pendingCrs = 0;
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

// The lines of one chunk came in one read: they share its time.
void ConsoleLog::received(const ReceivedChunk& chunk) {
    if (!running())
        return;
    if (m_withTimes)
        stamp(QDateTime::currentMSecsSinceEpoch());
    if (chunk.cutForLength) {
        append(chunk.bytes);
        return;
    }
    const auto line = receivedLine(chunk.bytes);
    if (!line)
        return;
    append(*line);
    append(consoleLineEnd);
}

// The bytes fall into lines as the console's do, and each line goes to the
// file with LF for its line end.
void ConsoleLog::append(QByteArrayView bytes) {
    if (m_pendingCrs > 0) {
        QByteArray joined(m_pendingCrs, '\r');
        m_pendingCrs = 0;
        append(joined.append(bytes));
        return;
    }
    while (!bytes.isEmpty()) {
        const LineBreak lineBreak = firstLineBreak(bytes);
        const qsizetype content =
            lineBreak.kind == LineBreak::Kind::None ? bytes.size() : lineBreak.at;
        if (m_withTimes && !m_inLine && content + lineBreak.length > 0)
            m_gathered.append(m_stamp.data(), qsizetype(m_stamp.size()));
        m_gathered.append(bytes.first(content));
        m_inLine = true;
        if (lineBreak.kind == LineBreak::Kind::None)
            break;
        if (lineBreak.kind == LineBreak::Kind::Undecided) {
            m_pendingCrs = lineBreak.length;
            break;
        }
        m_gathered.append('\n');
        m_inLine = false;
        bytes = bytes.sliced(lineBreak.at + lineBreak.length);
    }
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

// A line that a marker breaks into ends where it was; CRs that were waiting
// for what follows were its line end.
void ConsoleLog::endOpenLine() {
    if (m_inLine || m_pendingCrs > 0)
        m_gathered.append('\n');
    m_inLine = false;
    m_pendingCrs = 0;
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
