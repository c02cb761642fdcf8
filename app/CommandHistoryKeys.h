#pragma once

#include "terminal/CommandHistory.h"

#include <QObject>

class QLineEdit;

// Up and Down in the command entry walk through the lines sent from it,
// newest first; the window tells it each line sent.
class CommandHistoryKeys final : public QObject {
    Q_OBJECT
public:
    explicit CommandHistoryKeys(QLineEdit& entry);

    void lineSent(const QString& line) { m_history.add(line); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& m_entry;
    CommandHistory m_history;
};
