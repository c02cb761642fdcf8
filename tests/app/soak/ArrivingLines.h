#pragma once

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

// Hands each device line the console shows to `onLine` as the console adds it,
// oldest first, before the console's bound can drop it again: under a flood the
// console drops its oldest half many times a second. The console must only be
// appended to while this watches it.
class ArrivingLines final {
public:
    ArrivingLines(const QPlainTextEdit& console, std::function<void(const QString&)> onLine);
    ~ArrivingLines();
    ArrivingLines(const ArrivingLines&) = delete;
    ArrivingLines& operator=(const ArrivingLines&) = delete;

private:
    QMetaObject::Connection m_connection;
};
