#include "app/CommandEntryLines.h"

#include "terminal/CommandLines.h"

#include <QLineEdit>

CommandEntryLines::CommandEntryLines(QLineEdit& entry)
    : QValidator(&entry)
    , m_entry(entry) {
    m_entry.setValidator(this);
    connect(&m_entry, &QLineEdit::textChanged, this, &CommandEntryLines::entry_textChanged);
}

// The line edit takes the text as changed here, cursor and all.
QValidator::State CommandEntryLines::validate(QString& input, int& pos) const {
    input = markLineBreaks(input, pos);
    return Acceptable;
}

void CommandEntryLines::entry_textChanged(const QString& text) {
    m_entry.setToolTip(commandLinesNote(commandLines(text).size()));
}
