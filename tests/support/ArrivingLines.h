#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ConsoleView;
class QTextBlockUserData;

// Hands each line the console appends, as it shows it, to `onLine`, oldest
// first, as the console adds it: also those its bound drops again later, which
// under a flood it does several times a second. Each console line holds one
// received chunk; the device's line ends inside it show as control pictures.
class ArrivingLines final : public QObject {
public:
    ArrivingLines(const ConsoleView& console, std::function<void(const QString&)> onLine);

private:
    void look();

    const ConsoleView& m_console;
    std::function<void(const QString&)> m_onLine;
    const QTextBlockUserData* m_seen = nullptr;
};
