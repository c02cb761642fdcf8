#include "image/DecoderWatch.h"

#include <QByteArrayView>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// The warnings of the watch on this thread, if one is watching.
thread_local QStringList* watchedWarnings = nullptr;
std::atomic<QtMessageHandler> otherHandler{nullptr};

void takeDecoderWarnings(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (watchedWarnings && type == QtWarningMsg && context.category
        && QByteArrayView(context.category).startsWith("qt.gui.imageio")) {
        watchedWarnings->append(message);
        return;
    }
    if (const QtMessageHandler handler = otherHandler.load())
        handler(type, context, message);
}

// Once, at the first read rather than at start-up, so that it comes after the
// handler of a test run, which passes nothing on; every message but the
// watched ones goes on to the handler it found.
void watchDecoderWarnings() {
    static std::once_flag installed;
    std::call_once(installed,
                   [] { otherHandler.store(qInstallMessageHandler(takeDecoderWarnings)); });
}

} // namespace

DecoderWatch::DecoderWatch(QIODevice& file)
    : m_file(file) {
    watchDecoderWarnings();
    m_outerWarnings = std::exchange(watchedWarnings, &m_warnings);
    // Unbuffered, so that each ask is the decoder's own and none reads ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

DecoderWatch::~DecoderWatch() { watchedWarnings = m_outerWarnings; }

bool DecoderWatch::isSequential() const { return m_file.isSequential(); }

qint64 DecoderWatch::size() const { return m_file.size(); }

bool DecoderWatch::seek(qint64 pos) { return QIODevice::seek(pos) && m_file.seek(pos); }

qint64 DecoderWatch::readData(char* data, qint64 maxSize) {
    const qint64 read = m_file.read(data, maxSize);
    if (maxSize > 0 && read == 0)
        m_askedPastEnd = true;
    return read;
}

qint64 DecoderWatch::writeData(const char*, qint64) { return -1; }
