/*
 * Shows the console model's lines in fixed-width cells and turns keys, mouse and menu into typing,
 * selecting, searching and scrolling. m_state holds the top row, the form and the selection; the
 * scroll bar, the painting and the mouse work from it, so code that moves the top must sync the
 * bar and repaint. Model changes come in through consoleChanged() and are gathered into frames
 * before refresh() shows them. Typed and pasted text goes to the model and is not drawn directly.
 * The signals refreshed and formChanged let the accessibility reports follow what is shown.
 */
#include "terminal/widgets/ConsoleView.h"

#include "terminal/Characters.h"
#include "terminal/ConsoleLines.h"
#include "terminal/ConsoleText.h"
#include "terminal/widgets/ConsoleAccessible.h"
#include "terminal/widgets/ConsoleFindField.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int autoScrollMs = 50;
constexpr int findFieldColumns = 30;
// Room between the frame and the text, as a text box leaves.
constexpr int textMargin = 3;

// Characters outside Latin-1 are pictures the console's font may lack; they are
// drawn one by one, each kept to its own cell.
bool isPicture(QChar c) { return c.unicode() >= 0x100; }

// The times are there to be read past: halfway between the text and the background.
QColor dimmed(const QPalette& palette) {
    // Each channel is the mean of the two colours: black text (0) on a white base (255) gives 127,
    // a mid grey. It follows the palette, so it works on dark themes too.
    const QColor text = palette.text().color();
    const QColor base = palette.base().color();
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                  (text.blue() + base.blue()) / 2);
}
} // namespace

ConsoleView::ConsoleView(ConsoleModel& model, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_timesAction(QStringLiteral("&Timestamps"))
    , m_hexAction(QStringLiteral("&Hex")) {
    installConsoleAccessibility();
    setObjectName(QStringLiteral("Console"));
    setAccessibleName(QStringLiteral("Console"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // A terminal's lines need no shaping (no kerning, no ligatures), and shaping
    // was most of the cost of showing a line.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ConsoleView::scrollBar_valueChanged);

    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameTime);
    connect(&m_frameTimer, &QTimer::timeout, this, &ConsoleView::frameTimer_Timeout);
    m_autoScroll.setInterval(autoScrollMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &ConsoleView::autoScroll_Timeout);

    // The field must exist before layOut() below, which places it. Its parent is the view and not
    // the viewport, so placeFindField() works in the view's coordinates.
    m_findField = new ConsoleFindField(this);
    m_findField->hide();
    connect(m_findField, &ConsoleFindField::nextWanted, this, &ConsoleView::findNext);
    connect(m_findField, &ConsoleFindField::closeWanted, this, [this] {
        m_findField->hide();
        setFocus();
    });

    // Both actions share one slot, which reads the two states together. They are members of the
    // view, so they outlive the menus that show them.
    for (QAction* action : {&m_timesAction, &m_hexAction}) {
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, &ConsoleView::formActions_toggled);
    }
    m_timesAction.setObjectName(QStringLiteral("Timestamps"));
    m_hexAction.setObjectName(QStringLiteral("Hex"));
    layOut();
    // The reports are connected before the model starts watching, so a refresh that the model
    // causes already finds them listening.
    followConsoleText(*this);
    m_model.watch(*this);
}

// The model calls back into this view, so it has to let go before the view's members are
// destroyed.
ConsoleView::~ConsoleView() { m_model.stopWatching(*this); }

// A screen clear takes the selection with the text.
void ConsoleView::consoleChanged(const ConsoleModel::Change& change) {
    if (change.cleared)
        m_state.clearSelection();
    // Done at each change and not once a frame: a paint can come before the next refresh, and it
    // starts from the top row, which may have left the store.
    m_state.keepTopInText();
    changed();
}

// The first change in a frame shows at once; those that follow wait for the
// frame's end and show together, however many reads brought them.
void ConsoleView::changed() {
    // With a frame running, the change is only noted. For example, a change at rest is painted at
    // once and starts the timer; two more before it fires set the flag, and the timeout paints
    // both in one refresh.
    if (m_frameTimer.isActive()) {
        m_changedInFrame = true;
        return;
    }
    refresh();
    m_frameTimer.start();
}

void ConsoleView::frameTimer_Timeout() {
    // A frame without changes does not restart the timer, so the view comes to rest and the next
    // change shows at once. After a refresh the timer runs again, which keeps a steady stream to
    // one refresh a frame.
    if (!m_changedInFrame)
        return;
    m_changedInFrame = false;
    refresh();
    m_frameTimer.start();
}

// A selection being dragged keeps its rows in sight; otherwise the end shows,
// as after every change of a text box whose caret goes to the end.
void ConsoleView::refresh() {
    // A view scrolled up by hand therefore returns to the end at the next refresh, unless a drag
    // is under way.
    if (!m_dragging)
        m_state.showEnd();
    syncScrollBar();
    viewport()->update();
    emit refreshed();
}

void ConsoleView::showForm(ShownForm form) {
    {
        // Without the blockers each setChecked() would run formActions_toggled(), which would take
        // a half-set form for a choice and emit formChosen.
        const QSignalBlocker timesBlocker(m_timesAction);
        const QSignalBlocker hexBlocker(m_hexAction);
        m_timesAction.setChecked(form.times);
        m_hexAction.setChecked(form.hex);
    }
    if (form == m_state.form())
        return;
    // The state takes the new form before formChanged goes out, because listeners read the text
    // back through shown().
    m_state.setForm(form);
    syncScrollBar();
    viewport()->update();
    emit formChanged(form);
}

// The clicked action has already changed, so reading both gives the complete new form. formChosen
// is emitted only here, which lets a listener tell a toggle from a form set through showForm().
void ConsoleView::formActions_toggled() {
    const ShownForm chosen{m_timesAction.isChecked(), m_hexAction.isChecked()};
    showForm(chosen);
    emit formChosen(chosen);
}

// Only the pointer is kept, so the action must stay alive for as long as menus are built with it.
void ConsoleView::addMenuAction(QAction* action) { m_menuActions.append(action); }

QString ConsoleView::shownText() const {
    return ::shownText(shown(), {lines().first(), 0}, endPosition());
}

QString ConsoleView::selectedText() const {
    const auto range = selection();
    return range ? ::shownText(shown(), range->first, range->second) : QString();
}

void ConsoleView::select(TextPosition from, TextPosition to) {
    m_state.select(from, to);
    viewport()->update();
    if (QAccessible::isActive())
        reportSelection(*this);
}

void ConsoleView::selectAll() { select({lines().first(), 0}, endPosition()); }

void ConsoleView::copy() const {
    // With nothing selected the clipboard keeps what it had, where setText() with an empty string
    // would wipe it.
    if (selection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// What the mouse selects is also the X primary selection, which a middle click pastes.
void ConsoleView::selectionMade() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ConsoleView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    m_model.type(typedBytes(text));
}

QLineEdit& ConsoleView::findField() const { return *m_findField; }

void ConsoleView::showFind() {
    placeFindField();
    m_findField->show();
    m_findField->raise();
    m_findField->setFocus();
    m_findField->selectAll();
}

bool ConsoleView::findNext(bool backwards) {
    const QByteArray needle = typedBytes(m_findField->text());
    TextPosition from = endPosition();
    // Forward search starts one past the start of the selection, not at its end, so overlapping
    // matches are found: in "aaa" a search for "aa" selects index 0, then index 1. Backward search
    // starts from the selection's start. Without a selection both start from the end of the text.
    if (const auto range = selection())
        from = backwards ? range->first : TextPosition{range->first.line, range->first.index + 1};
    const auto found = findText(shown(), needle, from,
                                backwards ? SearchDirection::Backward : SearchDirection::Forward);
    m_findField->showFound(found.has_value());
    if (!found)
        return false;
    // The match lies within one line, so its end is its start plus the needle's length in bytes.
    select(*found, {found->line, found->index + needle.size()});
    showPosition(*found);
    return true;
}

// Rows ----------------------------------------------------------------------

int ConsoleView::rowsInSight() const { return int(m_state.rowsInSight()); }

void ConsoleView::syncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // setRange() and setValue() can both emit valueChanged. The flag makes the slot ignore that,
    // or a value clipped by the new range would be written back into m_state as if the user had
    // scrolled.
    m_settingBar = true;
    // Rows are counted in 64 bits but the bar takes an int, so larger numbers stop at INT_MAX. The
    // range is set before the value because the bar clips a value to its current range: going from
    // 100 to 500 rows, a value of 500 set first would end as 100.
    bar->setRange(0, int(std::min<qint64>(m_state.scrollMaximum(), INT_MAX)));
    bar->setPageStep(rowsInSight());
    bar->setSingleStep(1);
    bar->setValue(int(std::min<qint64>(m_state.scrollValue(), INT_MAX)));
    m_settingBar = false;
}

void ConsoleView::scrollBar_valueChanged(int value) {
    if (m_settingBar)
        return;
    m_state.setScrollValue(value);
    viewport()->update();
}

// After the state moved the top by itself.
void ConsoleView::moved() {
    syncScrollBar();
    viewport()->update();
}

// Qt calls this when a bar moves. It stays empty because scrollBar_valueChanged() and moved()
// already ask for a full repaint from m_state, and there are no child contents to shift.
void ConsoleView::scrollContentsBy(int, int) {}

void ConsoleView::showPosition(TextPosition position) {
    m_state.showPosition(position);
    moved();
}

// Cells ---------------------------------------------------------------------

TextPosition ConsoleView::positionAtPoint(QPoint point) const {
    // Integer division rounds toward zero, so a point just above the view would fall in row 0.
    // With rows 16 high, y = -1 gives 0 - 1 = -1, the row above.
    const qint64 rows = point.y() >= 0 ? point.y() / m_rowHeight : point.y() / m_rowHeight - 1;
    // Adding a half picks the nearest gap between characters, as a caret does. With cells 8 wide
    // and the margin of 3, x = 14 gives 1.875 and so 1, while x = 16 gives 2.125 and so 2.
    return m_state.positionAt(rows,
                              qsizetype(std::floor((point.x() - textMargin) / m_cellWidth + 0.5)));
}

// An empty rectangle means that the position is out of sight; the caret's painting and the
// accessible text both test for it.
QRect ConsoleView::cellRect(TextPosition position) const {
    const TextPosition row = m_state.rowOf(position);
    if (row < m_state.top())
        return {};
    const qint64 rows = m_state.rowsFromTop(row);
    // A row number equal to rowsInSight() is let through: it is the row cut off by the bottom
    // edge, below the whole ones, and paintEvent() draws it too.
    if (rows > rowsInSight())
        return {};
    return QRect(textMargin + int(m_state.cellOf(position) * m_cellWidth), int(rows * m_rowHeight),
                 int(std::ceil(m_cellWidth)), m_rowHeight);
}

// Painting ------------------------------------------------------------------

void ConsoleView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setFont(font());
    TextPosition row = m_state.top();
    for (int y = 0; y < viewport()->height(); y += m_rowHeight) {
        paintRow(painter, row, y);
        const TextPosition next = m_state.rowsDown(row, 1);
        // rowsDown() giving back the same row marks the last one; without this stop it would be
        // painted again down to the bottom edge.
        if (next == row)
            break;
        row = next;
    }
    if (!hasFocus())
        return;
    // The caret stands after the last character, where typing goes.
    const QRect cell = cellRect(endPosition());
    if (cell.isEmpty())
        return;
    // After a full row the caret's cell begins beyond the right edge, so it is pulled back to the
    // last pixel column to stay visible.
    painter.fillRect(
        QRect(std::min(cell.left(), viewport()->width() - 1), cell.top(), 1, m_rowHeight),
        palette().text());
}

void ConsoleView::paintRow(QPainter& painter, TextPosition row, int y) const {
    const ShownLines lines = shown();
    // Selected cells count from the row's left edge, time column included, the same measure as `at
    // + i` in paintCells(). The highlight is filled first so that the text lands on top of it.
    const std::pair<qsizetype, qsizetype> selected = m_state.selectedCells(row);
    if (const auto [from, to] = selected; to > from)
        painter.fillRect(
            QRectF(textMargin + from * m_cellWidth, y, (to - from) * m_cellWidth, m_rowHeight),
            palette().highlight());

    // A TAB comes as its spaces, as the painter would otherwise move it to a
    // tab stop of its own.
    const ConsoleViewState::RowText text = m_state.rowText(lines, row);
    if (!text.time.isEmpty())
        paintCells(painter, text.time, 0, y, selected, dimmed(palette()));
    paintCells(painter, text.cells, m_state.gutter(), y, selected,
               m_model.isMarker(row.line) ? palette().link().color() : palette().text().color());
}

// Draws `cells` from the row's cell `at` on; the selected cells in the selection's colour.
void ConsoleView::paintCells(QPainter& painter, const QString& cells, qsizetype at, int y,
                             std::pair<qsizetype, qsizetype> selected, const QColor& colour) const {
    const auto isSelected = [&](qsizetype i) {
        return at + i >= selected.first && at + i < selected.second;
    };
    // Characters are drawn in runs that end at a picture or where the selection begins or ends, so
    // one pen fits a whole run: "abcdef" with "cd" selected is drawn as "ab", "cd", "ef". Each
    // run's x comes from its cell number, so differences in glyph widths do not add up from run to
    // run.
    qsizetype i = 0;
    while (i < cells.size()) {
        painter.setPen(isSelected(i) ? palette().highlightedText().color() : colour);
        const qreal x = textMargin + (at + i) * m_cellWidth;
        if (isPicture(cells[i])) {
            const QRectF cell(x, y, m_cellWidth, m_rowHeight);
            painter.save();
            // The clip keeps a glyph wider than the cell off its neighbours; save() and restore()
            // confine it to this one character.
            painter.setClipRect(cell);
            painter.drawText(cell, Qt::AlignCenter, QString(cells[i]));
            painter.restore();
            ++i;
            continue;
        }
        const bool selectedRun = isSelected(i);
        qsizetype j = i + 1;
        while (j < cells.size() && !isPicture(cells[j]) && isSelected(j) == selectedRun)
            ++j;
        painter.drawText(QPointF(x, y + m_ascent), cells.sliced(i, j - i));
        i = j;
    }
}

// Size ----------------------------------------------------------------------

void ConsoleView::layOut() {
    const QFontMetricsF metrics(font());
    // The width and the row height are divisors elsewhere, so neither may fall below 1.
    m_cellWidth = std::max<qreal>(1, metrics.horizontalAdvance(u'M'));
    // The baseline stands a whole pixel down, so the row holds the ascent and
    // the descent each rounded up: a descender must not reach into the next row.
    m_ascent = int(std::ceil(metrics.ascent()));
    // An ascent of 11.2 and a descent of 2.9 give 12 + 3 = 15, where rounding up their sum, 14.1,
    // also gives 15; with 11.2 and 2.2 the parts give 15 but the sum only 14.
    m_rowHeight = std::max(1, m_ascent + int(std::ceil(metrics.descent())));
    // Only whole cells and rows count, and at least one of each even in a tiny view. A viewport
    // 646 wide with cells of 8 holds (646 - 6) / 8 = 80 columns. The bar is synced afterwards
    // because the number of rows depends on this size.
    m_state.setSize(std::max(1, int((viewport()->width() - 2 * textMargin) / m_cellWidth)),
                    std::max(1, viewport()->height() / m_rowHeight));
    syncScrollBar();
    placeFindField();
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layOut();
}

void ConsoleView::placeFindField() {
    const QRect area = viewport()->geometry();
    const int width = std::min(area.width(), int(findFieldColumns * m_cellWidth));
    const int height = m_findField->sizeHint().height();
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 to put the field
    // flush in the corner.
    m_findField->setGeometry(area.right() + 1 - width, area.bottom() + 1 - height, width, height);
}

// Keys and mouse ------------------------------------------------------------

void ConsoleView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // The standard shortcuts are tested before the typing branch below, so a key bound to one of
    // them is not sent to the model as text.
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Save)) {
        saveAs();
    } else if (event->matches(QKeySequence::Find)) {
        showFind();
    } else if (event->matches(QKeySequence::FindNext)
               || event->matches(QKeySequence::FindPrevious)) {
        findNext(event->matches(QKeySequence::FindPrevious));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter alone belongs to the window's default button.
        if (!control) {
            // An ignored key event goes on to the parent widget, which is how the default button
            // comes to see it.
            event->ignore();
            return;
        }
        m_model.typeLineBreak();
    } else if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        m_state.scrollPages(event->key() == Qt::Key_PageUp ? -1 : 1);
        moved();
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        m_state.scrollRows(event->key() == Qt::Key_Up ? -1 : 1);
        moved();
    } else if (control && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        if (event->key() == Qt::Key_Home)
            m_state.scrollToTop();
        else
            m_state.showEnd();
        moved();
    } else if (event->key() == Qt::Key_Backspace) {
        m_model.eraseLast();
    } else if (!event->text().isEmpty() && !control && !(modifiers & Qt::AltModifier)
               && event->text().front().isPrint()) {
        m_model.type(typedBytes(event->text()));
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const TextPosition at = positionAtPoint(point);
    // A press soon after a double click and close to it is a triple click, and selects the whole
    // shown line, its time included. The timer is invalidated so that one double click leads to at
    // most one of these. Returning before m_dragging is set keeps the release from handing over
    // the selection again.
    if (m_sinceDoubleClick.isValid()
        && m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval()
        && (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        m_sinceDoubleClick.invalidate();
        select({at.line, 0}, {at.line, shown().length(at.line)});
        selectionMade();
        return;
    }
    const auto anchor = m_state.anchor();
    // Shift extends from the existing anchor. A plain press selects an empty range, which gives
    // the drag its starting point.
    if (event->modifiers() & Qt::ShiftModifier && anchor)
        select(*anchor, at);
    else
        select(at, at);
    m_dragging = true;
    m_dragPoint = point;
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    extendSelection(m_dragPoint);
    // Only the height is tested, with x fixed at 0, so a pointer that leaves sideways does not
    // scroll. The timer is needed because a pointer held still outside sends no more move events.
    if (viewport()->rect().contains(QPoint(0, m_dragPoint.y())))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    if (m_dragging)
        selectionMade();
    m_dragging = false;
    m_autoScroll.stop();
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const QPoint point = event->position().toPoint();
    const TextPosition at = positionAtPoint(point);
    const auto [from, to] = wordAround(shown().line(at.line), at.index);
    select({at.line, from}, {at.line, to});
    selectionMade();
    // Moves made while the button is still down must not replace the word just selected, so no
    // drag runs here. The time and place kept below let mousePressEvent() recognise a third click.
    m_dragging = false;
    m_sinceDoubleClick.start();
    m_doubleClickPoint = point;
}

// While a drag is held above or below the rows, the view moves a row a tick
// for each row that the pointer is away, and the selection follows.
void ConsoleView::autoScroll_Timeout() {
    const int y = m_dragPoint.y();
    // The distance counts from 1 at either edge. With rows 16 high and a viewport of 160, y = -20
    // gives -2, y = 165 gives 1 and y = 180 gives 2. The formula holds only outside that height;
    // mouseMoveEvent() stops the timer when the pointer comes back.
    const int away = y < 0 ? y / m_rowHeight - 1 : (y - viewport()->height()) / m_rowHeight + 1;
    m_state.scrollRows(away);
    moved();
    // The selection is extended after the scroll, since the same point now lies over a different
    // row.
    extendSelection(m_dragPoint);
}

void ConsoleView::extendSelection(QPoint point) {
    if (const auto anchor = m_state.anchor())
        select(*anchor, positionAtPoint(point));
}

QMenu* ConsoleView::contextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ConsoleMenu"));
    // The menu deletes itself when closed, along with the actions made by `add`, so a caller must
    // not keep the pointer. It is built anew each time because Copy and Paste are enabled by the
    // selection and clipboard of that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& caption, QKeySequence::StandardKey key, auto slot) {
        QAction* action = menu->addAction(caption, this, slot);
        action->setShortcut(key);
        return action;
    };
    add(QStringLiteral("&Copy"), QKeySequence::Copy, &ConsoleView::copy)
        ->setEnabled(selection().has_value());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    add(QStringLiteral("&Paste"), QKeySequence::Paste, &ConsoleView::paste)
        ->setEnabled(clipboard && clipboard->hasText());
    add(QStringLiteral("Select &All"), QKeySequence::SelectAll, &ConsoleView::selectAll);
    menu->addSeparator();
    add(QStringLiteral("&Find\u2026"), QKeySequence::Find, &ConsoleView::showFind);
    add(QStringLiteral("&Save As\u2026"), QKeySequence::Save, &ConsoleView::saveAs);
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    menu->addAction(&m_timesAction);
    menu->addAction(&m_hexAction);
    if (!m_menuActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_menuActions);
    }
    return menu;
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once and does not wait for a choice, so a local menu object would not
    // live long enough here.
    contextMenu()->popup(event->globalPos());
}

void ConsoleView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only while the view has focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void ConsoleView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
