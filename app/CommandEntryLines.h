#pragma once

#include <QValidator>

class QLineEdit;

// The command entry as it shows a paste of several lines: each line break
// becomes a mark as it comes in, however it came (a paste, a drop), and the
// tooltip, which screen readers read as the entry's description, says how
// many lines SEND will send.
class CommandEntryLines final : public QValidator {
    Q_OBJECT
public:
    explicit CommandEntryLines(QLineEdit& entry);

    State validate(QString& input, int& pos) const override;

private:
    void entry_textChanged(const QString& text);

    QLineEdit& m_entry;
};
