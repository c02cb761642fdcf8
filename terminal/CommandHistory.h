#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The lines sent from the command entry, for walking back through them as a
// shell does. A walk starts at the line being typed; each step away keeps
// what the entry held at that place, the typed line and any recalled line the
// user changed, until the next line is sent. Kept for the window's life only.
class CommandHistory final {
public:
    static constexpr qsizetype capacity = 1000;

    // A line sent: stored unless it is empty or repeats the newest; the walk
    // starts again at a new line.
    void add(const QString& line);

    // One step older or newer, leaving `current` (the entry's text) at the
    // place left. Gives the text for the entry, or nothing when there is no
    // step to take: older at the oldest line, newer at the line being typed.
    [[nodiscard]] std::optional<QString> older(const QString& current);
    [[nodiscard]] std::optional<QString> newer(const QString& current);

    [[nodiscard]] qsizetype size() const { return m_lines.size(); }

private:
    [[nodiscard]] std::optional<QString> stepTo(qsizetype place, const QString& current);

    QStringList m_lines;               // oldest first
    qsizetype m_place = 0;             // m_lines.size() is the line being typed
    QHash<qsizetype, QString> m_edits; // what the entry held at places left during this walk
};
