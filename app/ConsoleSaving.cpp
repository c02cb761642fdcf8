#include "app/ConsoleSaving.h"

#include "base/FileAccess.h"
#include "terminal/ConsoleText.h"
#include "terminal/widgets/ConsoleView.h"

ConsoleSaving::ConsoleSaving(QWidget& window, const ConsoleView& console)
    : m_console(console)
    , m_dialog(&window, QStringLiteral("SaveConsole")) {
    m_dialog.setDialogTitle(QStringLiteral("Save the console"));
    m_dialog.setFilter(QStringLiteral("Text files|*.txt|All files|*"));
    m_dialog.setDefaultExt(QStringLiteral("txt"));
    connect(&m_dialog, &CommonDialog::Closed, this, &ConsoleSaving::dialog_Closed);
    connect(&console, &ConsoleView::saveAsWanted, this, &ConsoleSaving::choose);
}

void ConsoleSaving::choose() { m_dialog.ShowSave(QStringLiteral("console.txt")); }

void ConsoleSaving::dialog_Closed() {
    if (const QString path = m_dialog.FileName(); !path.isEmpty())
        saveTo(path);
}

// Written to a temporary file that replaces the chosen one only once whole, so
// that a failure leaves both the console and any earlier file as they were.
void ConsoleSaving::saveTo(const QString& path) {
    const ShownLines lines = m_console.shown();
    if (const auto written = writeWholeFile(
            path, [&lines](QIODevice& file) { return writeShownLines(lines, file); });
        !written.ok())
        emit failed(written.failure());
}
