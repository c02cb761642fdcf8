#pragma once

#include "app/CommonDialog.h"
#include "terminal/ConsoleLog.h"

#include <QAction>
#include <QObject>

class QWidget;

// "Log to File…" in the console's menu: asks for a file through the window's
// file dialog and logs the console to it, appending; while the log runs the
// entry reads "Stop Logging" and its tooltip names the file.
class LogControl final : public QObject {
    Q_OBJECT
public:
    explicit LogControl(QWidget& window);
    // The log ends with the window: the lines its file did not take by then
    // are counted on stderr.
    ~LogControl() override;

    [[nodiscard]] ConsoleLog& log() { return m_log; }
    [[nodiscard]] QAction& entry() { return m_entry; }

private:
    void entry_triggered();
    void dialog_Closed();
    void showState();

    ConsoleLog m_log;
    ::CommonDialog m_dialog;
    QAction m_entry;
};
