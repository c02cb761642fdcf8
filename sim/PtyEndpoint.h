#pragma once

#include "base/Result.h"
#include "sim/LineRatePacer.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// The device's end of a pseudo-terminal in raw mode. It keeps the slave open
// itself: the master then never reads as hung up, so the device stays alive
// while no terminal has the port open and across a terminal reconnecting.
// That also keeps alive the exclusive mark a terminal killed while connected
// could not clear: the endpoint clears it once no program holds the port.
class PtyEndpoint final : public QObject {
    Q_OBJECT
public:
    // The endpoint, or why there is none.
    static Result<std::unique_ptr<PtyEndpoint>> create();
    ~PtyEndpoint() override;

    [[nodiscard]] QString slavePath() const { return m_slavePath; }

    // Queues bytes for the terminal; they go out as fast as the pty takes them.
    void write(QByteArrayView bytes);

    // Reads no faster than the terminal's line carries bytes.
    void setLineRate(bool enabled);

signals:
    void received(const QByteArray& bytes);
    // Everything queued has gone into the pty.
    void outputDrained();
    void failed(const QString& reason);

private:
    PtyEndpoint(int master, int slave, QString slavePath);
    void readMaster();
    void writeMaster();
    void fail(const QString& reason);
    void freeLeftMark();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier m_readNotifier;
    QSocketNotifier m_writeNotifier;
    QByteArray m_outbox;
    qsizetype m_outboxSent = 0;
    std::optional<LineRatePacer> m_pacer;
    QTimer m_paceTimer;
    QTimer m_markTimer;
    // The programs last found holding the port while it was marked: followed
    // alone, so that every process is looked into only once they are gone.
    std::vector<qint64> m_markHolders;
};
