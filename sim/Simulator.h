#pragma once

#include "sim/ReplyDelay.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"

#include <QDeadlineTimer>
#include <QObject>

#include <optional>

class PtyEndpoint;

// Plays the device on a pty: what the terminal sends goes to the device, the
// device's replies go back after the chosen delay, and when flooding, random
// lines go out as fast as the pty takes them.
class Simulator final : public QObject {
    Q_OBJECT
public:
    Simulator(PtyEndpoint& pty, const SimOptions& options, QObject* parent = nullptr);

    [[nodiscard]] const SimDevice& device() const { return m_device; }
    // Puts a picture on the display, as if it had been uploaded.
    void show(QByteArrayView bitmapText);
    // Flood lines queued for the pty so far; a batch is queued once the one before has gone in.
    [[nodiscard]] qint64 linesFlooded() const { return m_linesFlooded; }

signals:
    void displayChanged();

private:
    void onReceived(const QByteArray& bytes);
    void floodMore();

    PtyEndpoint& m_pty;
    SimDevice m_device;
    ReplyDelay m_replies;
    std::optional<QDeadlineTimer> m_floodUntil; // engaged while flooding
    qint64 m_linesFlooded = 0;
};
