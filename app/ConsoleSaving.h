#pragma once

#include "app/CommonDialog.h"

#include <QObject>
#include <QString>

class ConsoleView;
class QWidget;

// Save As in the console's menu and keys: asks for a file through a dialog
// of the window's, which asks before replacing one, and writes the console's
// text to it as shown.
class ConsoleSaving final : public QObject {
    Q_OBJECT
public:
    ConsoleSaving(QWidget& window, const ConsoleView& console);

    // Opens the file dialog; the text is written once a file is chosen.
    void choose();
    // Writes each line once as shown, ended by LF, to `path`; says why on failure.
    void saveTo(const QString& path);

signals:
    // The message names the file and the reason.
    void failed(const QString& message);

private:
    void dialog_Closed();

    const ConsoleView& m_console;
    ::CommonDialog m_dialog;
};
