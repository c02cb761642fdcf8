#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Held while the application object is made. When no platform plugin can
// open the display, the toolkit would abort, telling the user to reinstall:
// instead one line says that the display cannot be opened and why, and the
// program ends with status 1. The toolkit's messages about its platform wait
// meanwhile, and go out as usual once the display is open.
class DisplayOpening final {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString message;
    };

    static void onMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);

    QtMessageHandler m_previous = nullptr;
    // The toolkit may start threads of its own meanwhile, and they may log.
    QMutex m_mutex;
    QList<Held> m_held;
};
