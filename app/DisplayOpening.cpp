/*
 * Puts a message handler in place for the life of one object and sorts what arrives. Platform
 * messages are held in a list; a fatal one about the platform plugin turns that list into one line
 * on stderr and ends the process; others go straight to the previous handler. The destructor
 * restores that handler, then replays the held messages in order. The handler is a plain function
 * that finds the object through s_opening, so only one object may exist at a time.
 */
#include "app/DisplayOpening.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

DisplayOpening* s_opening = nullptr;

bool isPlatformCategory(const char* category) {
    return category != nullptr && QByteArrayView(category).startsWith("qt.qpa");
}

// Why the display did not open, from the platform's messages.
QString reasonIn(const QList<QString>& platformMessages) {
    // The X platform's words, with the name it tried.
    static const QRegularExpression noServer(
        QStringLiteral("^could not connect to display ?(.*)$"));
    // The X message wins wherever it stands in the list: "could not connect to display :0" gives
    // "no connection to the X server at :0". Without one, the first message held serves as the
    // reason.
    for (const QString& message : platformMessages) {
        const auto match = noServer.match(message);
        if (!match.hasMatch())
            continue;
        const QString display = match.captured(1).trimmed();
        return display.isEmpty()
                   ? QStringLiteral("DISPLAY is not set")
                   : QStringLiteral("no connection to the X server at %1").arg(display);
    }
    if (!platformMessages.isEmpty())
        return platformMessages.first();
    return QStringLiteral("no platform plugin could start");
}

} // namespace

DisplayOpening::DisplayOpening() {
    // Set before the handler goes in, since onMessage() uses it unchecked; the destructor undoes
    // both in reverse order.
    s_opening = this;
    m_previous = qInstallMessageHandler(onMessage);
}

DisplayOpening::~DisplayOpening() {
    qInstallMessageHandler(m_previous);
    s_opening = nullptr;
    for (const Held& held : std::as_const(m_held))
        m_previous(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.constData()),
                   held.message);
}

void DisplayOpening::onMessage(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    DisplayOpening& self = *s_opening;
    if (type == QtFatalMsg && message.contains(u"platform plugin")) {
        QList<QString> platformMessages;
        {
            const QMutexLocker lock(&self.m_mutex);
            for (const Held& held : std::as_const(self.m_held))
                platformMessages.append(held.message);
        }
        std::fprintf(stderr, "glcdterm: cannot open the display: %s\n",
                     qPrintable(reasonIn(platformMessages)));
        std::fflush(stderr);
        // Ended here, inside the toolkit's start, where nothing is left to tidy.
        std::_Exit(1);
    }
    if (type != QtFatalMsg && isPlatformCategory(context.category)) {
        const QMutexLocker lock(&self.m_mutex);
        // The category is copied, since the context's pointer need not outlive this call.
        self.m_held.append({type, QByteArray(context.category), message});
        return;
    }
    self.m_previous(type, context, message);
}
