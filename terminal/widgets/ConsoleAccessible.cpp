#include "terminal/widgets/ConsoleAccessible.h"

#include "terminal/ConsoleText.h"
#include "terminal/widgets/ConsoleView.h"

#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

using namespace Qt::StringLiterals;

// Where the accessibility bridge puts its objects on the bus.
const QString atspiObjectPath = QStringLiteral("/org/a11y/atspi/accessible/");

constexpr qint64 replacedTextTold = 64 * 1024;

class ConsoleAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ConsoleAccessible(ConsoleView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // The text is read through the text interface, never whole as a value.
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? QString() : QAccessibleWidget::text(kind);
    }

    int characterCount() const override { return int(lines().characters()); }
    int cursorPosition() const override { return characterCount(); }
    // The caret stands at the end after every change; a reader cannot move it.
    void setCursorPosition(int) override {}

    QString text(int start, int end) const override {
        return shownText(lines(), positionAt(lines(), start), positionAt(lines(), end));
    }

    int selectionCount() const override { return view().selection() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        const auto range = view().selection();
        if (index != 0 || !range)
            return;
        *start = int(offsetOf(lines(), range->first));
        *end = int(offsetOf(lines(), range->second));
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        view().select(view().endPosition(), view().endPosition());
    }
    void setSelection(int, int start, int end) override {
        view().select(positionAt(lines(), start), positionAt(lines(), end));
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        const auto [from, to] = unitAt(offset, boundary);
        *start = int(from);
        *end = int(to);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        const qint64 at = unitAt(offset, boundary).first;
        if (at <= 0) {
            *start = *end = 0;
            return {};
        }
        return textAtOffset(int(at - 1), boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        const qint64 after = unitAt(offset, boundary).second;
        if (after >= characterCount()) {
            *start = *end = characterCount();
            return {};
        }
        return textAtOffset(int(after), boundary, start, end);
    }

    QRect characterRect(int offset) const override {
        const QRect cell = view().cellRect(positionAt(lines(), offset));
        if (cell.isEmpty())
            return {};
        return QRect(view().viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = view().viewport()->mapFromGlobal(point);
        if (!view().viewport()->rect().contains(local))
            return -1;
        return int(offsetOf(lines(), view().positionAtPoint(local)));
    }
    void scrollToSubstring(int start, int) override {
        view().showPosition(positionAt(lines(), start));
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    ConsoleView& view() const { return *static_cast<ConsoleView*>(widget()); }
    ShownLines lines() const { return view().shown(); }

    // The offsets of the unit of text around an offset.
    std::pair<qint64, qint64> unitAt(qint64 offset, QAccessible::TextBoundaryType boundary) const {
        const qint64 count = lines().characters();
        offset = std::clamp<qint64>(offset, 0, count);
        switch (boundary) {
        case QAccessible::CharBoundary:
            return {offset, std::min(offset + 1, count)};
        case QAccessible::NoBoundary:
            return {0, count};
        case QAccessible::WordBoundary: {
            const TextPosition at = positionAt(lines(), offset);
            const qint64 lineStart = offset - at.index;
            const auto [from, to] = wordAround(lines().line(at.line), at.index);
            return {lineStart + from, lineStart + to};
        }
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary: {
            const TextPosition at = positionAt(lines(), offset);
            const qint64 lineStart = offset - at.index;
            return {lineStart, lineStart + lengthOf(lines(), at.line)};
        }
        }
        return {offset, offset};
    }
};

// A change goes to the bus by its place and length alone, and a reader reads
// what it wants of it through the text interface. Qt's bridge tells a change
// only with its text: a removal's would be built for nothing, tens of millions
// of characters for the clear of a full console, and an insert's every frame
// of a flood, a frame's worth of lines, three times that in hex. The event goes
// out as the bridge sends its own, on its connection, without the text.
void reportChanged(QAccessibleInterface& console, const QString& kind, qint64 start,
                   qint64 length) {
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QDBusMessage changed = QDBusMessage::createSignal(
        atspiObjectPath + QString::number(QAccessible::uniqueId(&console)),
        QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("TextChanged"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(atspiObjectPath + u"root"_s);
    application.endStructure();
    changed << kind << int(start) << int(length) << QVariant::fromValue(QDBusVariant(QString()))
            << QVariant::fromValue(application);
    bus.send(changed);
}

void reportRemoved(QAccessibleInterface& console, qint64 start, qint64 length) {
    reportChanged(console, QStringLiteral("delete"), start, length);
}

void reportInserted(QAccessibleInterface& console, qint64 start, qint64 length) {
    reportChanged(console, QStringLiteral("insert"), start, length);
}

QAccessibleInterface* consoleFactory(const QString& className, QObject* object) {
    if (className == u"ConsoleView" && object && object->isWidgetType())
        return new ConsoleAccessible(static_cast<ConsoleView*>(object));
    return nullptr;
}

// What one catching up of the view changed: `dropped` characters gone from
// the front, then `added` characters after the `kept` ones (fewer when
// negative: taken back at the end).
void reportTextChange(ConsoleView& view, qint64 dropped, qint64 kept, qint64 added) {
    QAccessibleInterface* console = QAccessible::queryAccessibleInterface(&view);
    if (!console)
        return;
    if (dropped > 0)
        reportRemoved(*console, 0, dropped);
    if (added > 0)
        reportInserted(*console, kept, added);
    else if (added < 0)
        reportRemoved(*console, kept + added, -added);
    QAccessibleTextCursorEvent caret(console, int(view.shown().characters()));
    QAccessible::updateAccessibility(&caret);
}

// The whole text changed its form: the `before` characters shown until now are what it shows now.
void reportTextReplaced(ConsoleView& view, qint64 before) {
    QAccessibleInterface* console = QAccessible::queryAccessibleInterface(&view);
    if (!console)
        return;
    const ShownLines lines = view.shown();
    const qint64 after = lines.characters();
    // A reader is told the text anew, but not a whole scrollback in one event:
    // past that it reads the new text through the text interface, from the caret.
    if (before <= replacedTextTold && after <= replacedTextTold) {
        if (before > 0) {
            QAccessibleTextRemoveEvent removed(console, 0, QString(before, u' '));
            QAccessible::updateAccessibility(&removed);
        }
        if (after > 0) {
            QAccessibleTextInsertEvent inserted(
                console, 0, shownText(lines, positionAt(lines, 0), view.endPosition()));
            QAccessible::updateAccessibility(&inserted);
        }
    }
    QAccessibleTextCursorEvent caret(console, int(after));
    QAccessible::updateAccessibility(&caret);
}

// What the readers were last told of the text, to tell them what changed since.
class TextReports final : public QObject {
public:
    explicit TextReports(ConsoleView& view)
        : QObject(&view)
        , m_view(view) {
        connect(&view, &ConsoleView::refreshed, this, &TextReports::caughtUp);
        connect(&view, &ConsoleView::formChanged, this, &TextReports::replaced);
    }

private:
    void caughtUp() {
        const ShownLines lines = m_view.shown();
        // What went from the front since the last report is reported first, as it is the oldest.
        const qint64 dropped =
            std::min(lines.droppedCharacters() - m_reportedDropped, m_reportedCharacters);
        const qint64 kept = m_reportedCharacters - dropped;
        const qint64 added = lines.characters() - kept;
        m_reportedDropped = lines.droppedCharacters();
        m_reportedCharacters = lines.characters();
        if (QAccessible::isActive())
            reportTextChange(m_view, dropped, kept, added);
    }

    // Every character may have moved: to a reader the old text goes and the new one comes.
    void replaced() {
        if (QAccessible::isActive())
            reportTextReplaced(m_view, m_reportedCharacters);
        m_reportedDropped = m_view.shown().droppedCharacters();
        m_reportedCharacters = m_view.shown().characters();
    }

    ConsoleView& m_view;
    qint64 m_reportedDropped = 0;
    qint64 m_reportedCharacters = 0;
};

} // namespace

void followConsoleText(ConsoleView& view) { new TextReports(view); }

void installConsoleAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(consoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void reportSelection(ConsoleView& view) {
    QAccessibleInterface* console = QAccessible::queryAccessibleInterface(&view);
    if (!console)
        return;
    int start = 0;
    int end = 0;
    console->textInterface()->selection(0, &start, &end);
    QAccessibleTextSelectionEvent selected(console, start, end);
    QAccessible::updateAccessibility(&selected);
}
