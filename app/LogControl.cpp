#include "app/LogControl.h"

#include <QTextStream>
#include <QWidget>

LogControl::LogControl(QWidget& window)
    : m_dialog(&window, QStringLiteral("LogFile"))
    , m_entry(&window) {
    m_log.setObjectName(QStringLiteral("ConsoleLog"));
    m_log.setParent(&window);
    m_entry.setObjectName(QStringLiteral("LogToFile"));
    m_dialog.setDialogTitle(QStringLiteral("Log the console to a file"));
    m_dialog.setFilter(QStringLiteral("Log files|*.log|Text files|*.txt|All files|*"));
    m_dialog.setDefaultExt(QStringLiteral("log"));
    connect(&m_entry, &QAction::triggered, this, &LogControl::entry_triggered);
    connect(&m_dialog, &CommonDialog::Closed, this, &LogControl::dialog_Closed);
    connect(&m_log, &ConsoleLog::runningChanged, this, &LogControl::showState);
    showState();
}

LogControl::~LogControl() {
    if (const QString left = m_log.end(); !left.isEmpty())
        QTextStream(stderr) << "glcdterm: " << left << Qt::endl;
}

// The log appends to the file it is given, so one that exists is not to be
// replaced: the dialog opens a file, whether it exists or not, and asks nothing.
void LogControl::entry_triggered() {
    if (m_log.running())
        m_log.stop();
    else
        m_dialog.ShowOpen();
}

void LogControl::dialog_Closed() {
    if (!m_dialog.FileName().isEmpty())
        m_log.start(m_dialog.FileName());
}

void LogControl::showState() {
    const bool running = m_log.running();
    m_entry.setText(running ? QStringLiteral("Stop Logging") : QStringLiteral("Log to File\u2026"));
    m_entry.setToolTip(running ? QStringLiteral("Logging to %1").arg(m_log.path())
                               : QStringLiteral("Append every line received to a file"));
}
