/*
 * Shows the console's lines wrapped into rows, and handles typing, selecting, finding, saving and
 * scrolling. A change goes into m_lines, then through keepTopInText() and changed(), which calls
 * refresh() at most once a frame to move the view, the scroll bar and the accessibility report on
 * together. TextPosition serves two ends that must not be mixed: in m_top and other rows its index
 * is a row within the line, while in the selection it is a character. rowOf(), cellOf() and
 * indexOfCell() lead from one to the other.
 */
#include "terminal/ConsoleView.h"

#include "terminal/Characters.h"
#include "terminal/ConsoleAccessible.h"
#include "terminal/ConsoleLines.h"
#include "terminal/ConsoleText.h"
#include "terminal/Traitement.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {
constexpr int autoScrollMs = 50;
constexpr int findFieldColumns = 30;
// Room between the frame and the text, as a text box leaves.
constexpr int textMargin = 3;
// What Ctrl+Enter types: a line break, as a text box ends its lines.
constexpr QByteArrayView typedLineBreak{"\r\n"};
// Characters outside Latin-1 are pictures the console's font may lack; they are
// drawn one by one, each kept to its own cell.
bool isPicture(QChar c) { return c.unicode() >= 0x100; }
} // namespace

ConsoleView::ConsoleView(QWidget* parent)
    : QAbstractScrollArea(parent) {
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

    // Single shot, and started again only while changes keep coming, so a quiet console has no
    // timer running.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameTime);
    connect(&m_frameTimer, &QTimer::timeout, this, &ConsoleView::frameTimer_Timeout);
    m_autoScroll.setInterval(autoScrollMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &ConsoleView::autoScroll_Timeout);

    m_findField = new QLineEdit(this);
    m_findField->setObjectName(QStringLiteral("ConsoleFind"));
    m_findField->setAccessibleName(QStringLiteral("Find"));
    m_findField->setPlaceholderText(QStringLiteral("Find"));
    // Keys typed in the field pass through eventFilter() first, where Return, F3 and Escape are
    // taken.
    m_findField->installEventFilter(this);
    m_findField->hide();
    // Comes last, as it measures the font set above and places the find field, which must exist by
    // then.
    layOut();
}

ConsoleView::~ConsoleView() = default;

void ConsoleView::receive(const DeviceLine& line) {
    // After a clear, the anchor and head would name lines that are gone, so they are forgotten
    // before anything paints.
    if (Traitement(m_lines, line))
        forgetSelection();
    keepTopInText();
    changed();
}

void ConsoleView::endReceived() {
    m_lines.endReceived();
    keepTopInText();
    changed();
}

void ConsoleView::type(QByteArrayView bytes) {
    // Pasting nothing thus neither moves the view to the end nor starts a frame.
    if (bytes.isEmpty())
        return;
    m_lines.type(bytes);
    keepTopInText();
    changed();
}

// Without an anchor, extendSelection() does nothing, so a drag under way selects no more until the
// next press.
void ConsoleView::forgetSelection() {
    m_anchor.reset();
    m_head = {};
}

void ConsoleView::typeLineBreak() { type(typedLineBreak); }

// The text changes between two catchings up of the view, and a paint may come
// between them: the top row must name a row still there.
void ConsoleView::keepTopInText() {
    // The index is a row within the line and must stay below its row count: when a line of 5 rows
    // becomes one of 3, index 4 becomes 2.
    if (m_top.line < m_lines.first())
        m_top = {m_lines.first(), 0};
    else if (m_top.line > m_lines.last())
        m_top = {m_lines.last(), 0};
    else
        m_top.index = std::min(m_top.index, m_lines.rows(m_top.line) - 1);
}

// The first change in a frame shows at once; those that follow wait for the
// frame's end and show together, however many reads brought them.
void ConsoleView::changed() {
    if (m_frameTimer.isActive()) {
        m_changedInFrame = true;
        return;
    }
    refresh();
    m_frameTimer.start();
}

void ConsoleView::frameTimer_Timeout() {
    // A frame without a change leaves the timer stopped, and the next change then shows at once.
    // Under a steady stream the timer is started again each time, which gives one refresh a frame.
    if (!m_changedInFrame)
        return;
    m_changedInFrame = false;
    refresh();
    m_frameTimer.start();
}

// A selection being dragged keeps its rows in sight; otherwise the end shows,
// as after every change of a text box whose caret goes to the end.
void ConsoleView::refresh() {
    if (!m_dragging)
        showEnd();
    // Follows showEnd(), as the bar's value is worked out from m_top. The signal goes out last,
    // once the view and the bar agree.
    syncScrollBar();
    viewport()->update();
    notifyAccessibility();
    emit refreshed();
}

void ConsoleView::notifyAccessibility() {
    // What went from the front since the last report was reported first, as it is the oldest.
    const qint64 dropped =
        std::min(m_lines.droppedCharacters() - m_reportedDropped, m_reportedCharacters);
    const qint64 kept = m_reportedCharacters - dropped;
    const qint64 added = m_lines.characters() - kept;
    // Kept up to date even while no accessibility client is active, so that the first report after
    // one starts tells only of what is new.
    m_reportedDropped = m_lines.droppedCharacters();
    m_reportedCharacters = m_lines.characters();
    if (QAccessible::isActive())
        reportTextChange(*this, dropped, kept, added);
}

QList<QByteArray> ConsoleView::receivedLines() const {
    QList<QByteArray> received;
    received.reserve(lineCount());
    // Stops before the last line, which is still open.
    for (qint64 n = m_lines.first(); n < m_lines.last(); ++n)
        received.append(m_lines.content(n).toByteArray());
    return received;
}

TextPosition ConsoleView::endPosition() const {
    return {m_lines.last(), m_lines.content(m_lines.last()).size()};
}

QString ConsoleView::shownText() const {
    return ::shownText(m_lines, {m_lines.first(), 0}, endPosition());
}

std::optional<std::pair<TextPosition, TextPosition>> ConsoleView::selection() const {
    // A plain click leaves the anchor and head equal, and that counts as no selection.
    if (!m_anchor || *m_anchor == m_head)
        return std::nullopt;
    // A drag upwards puts the head before the anchor, so the two are sorted here. The references
    // that minmax() gives are copied into the returned pair.
    return std::minmax(*m_anchor, m_head);
}

QString ConsoleView::selectedText() const {
    const auto range = selection();
    return range ? ::shownText(m_lines, range->first, range->second) : QString();
}

// `from` becomes the fixed end and `to` the one that a drag or a Shift+click moves. Neither is
// adjusted when old lines are dropped later; ::shownText() brings them inside the text when it
// reads them.
void ConsoleView::select(TextPosition from, TextPosition to) {
    m_anchor = from;
    m_head = to;
    viewport()->update();
    if (QAccessible::isActive())
        reportSelection(*this);
}

// The end is fixed now: text that arrives later is not in the selection.
void ConsoleView::selectAll() { select({m_lines.first(), 0}, endPosition()); }

void ConsoleView::copy() const {
    // Without a selection the clipboard keeps what it has.
    if (const auto range = selection())
        QGuiApplication::clipboard()->setText(::shownText(m_lines, range->first, range->second));
}

void ConsoleView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    type(typedBytes(text));
}

void ConsoleView::saveAs() {
    // Made at the first use and kept, so a later save opens the same dialog and does not connect
    // its signal twice.
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this, QStringLiteral("Save the console"));
        m_saveDialog->setObjectName(QStringLiteral("SaveConsole"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_saveDialog->setNameFilters(
            {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
        m_saveDialog->setDefaultSuffix(QStringLiteral("txt"));
        connect(m_saveDialog, &QFileDialog::fileSelected, this, &ConsoleView::saveTo);
    }
    // Returns at once, and lines go on arriving while the dialog is open. What is saved is the
    // text at the moment a file is chosen.
    m_saveDialog->open();
}

// Written to a temporary file that replaces the chosen one only once whole, so
// that a failure leaves both the console and any earlier file as they were.
void ConsoleView::saveTo(const QString& path) {
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (!m_lines.writeTo(file) || !file.commit())
        reason = file.errorString();
    if (!reason.isEmpty())
        emit saveFailed(
            QStringLiteral("%1: the console could not be saved (%2).").arg(path, reason));
}

// The old search text is selected, so typing replaces it, while Return searches for it again.
void ConsoleView::showFind() {
    placeFindField();
    m_findField->show();
    m_findField->raise();
    m_findField->setFocus();
    m_findField->selectAll();
}

bool ConsoleView::findNext(bool backwards) {
    const QByteArray needle = typedBytes(m_findField->text());
    // With nothing selected the search starts at the end: forwards it wraps to the first match of
    // the text, backwards it finds the last.
    TextPosition from = endPosition();
    // The selection is the last match found. Forwards starts one character after its start, not
    // after its end, so that overlapping matches are found: "aa" in "aaa" gives 0, then 1. An
    // index past the line's end is clamped by findText().
    if (const auto range = selection())
        from = backwards ? range->first : TextPosition{range->first.line, range->first.index + 1};
    const auto found = findText(m_lines, needle, from,
                                backwards ? SearchDirection::Backward : SearchDirection::Forward);
    // Red text tells that nothing was found; an empty field keeps the usual colour, as it asks for
    // nothing.
    QPalette palette = m_findField->palette();
    palette.setColor(QPalette::Text,
                     found || needle.isEmpty() ? this->palette().text().color() : QColor(Qt::red));
    m_findField->setPalette(palette);
    // The earlier selection and the view stay as they were.
    if (!found)
        return false;
    select(*found, {found->line, found->index + needle.size()});
    showPosition(*found);
    return true;
}

// Returning true ends the key's way here, so Return in the field does not go on to the window. Any
// other key gets false and is handled by the field as usual.
bool ConsoleView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_findField || event->type() != QEvent::KeyPress)
        return QAbstractScrollArea::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool back = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        m_findField->hide();
        setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        findNext(back);
        return true;
    default:
        return false;
    }
}

// Rows ----------------------------------------------------------------------

int ConsoleView::rowsInSight() const { return std::max(1, viewport()->height() / m_rowHeight); }

// Moves over whole lines until the count falls within one. From row 1 of a 4-row line, 5 rows down
// takes 3 to reach the next line's row 0, then 2 more to its row 2. It stops at the text's last
// row, so a result equal to `row` means the end; paintEvent() relies on this.
TextPosition ConsoleView::rowsDown(TextPosition row, qint64 count) const {
    while (count > 0) {
        const qint64 left = m_lines.rows(row.line) - 1 - row.index;
        if (count <= left)
            return {row.line, row.index + qsizetype(count)};
        if (row.line == m_lines.last())
            return {row.line, row.index + qsizetype(left)};
        count -= left + 1;
        row = {row.line + 1, 0};
    }
    return row;
}

// The mirror of rowsDown(): it stops at the text's first row, so a count too large is harmless.
TextPosition ConsoleView::rowsUp(TextPosition row, qint64 count) const {
    while (count > 0) {
        if (count <= row.index)
            return {row.line, row.index - qsizetype(count)};
        if (row.line == m_lines.first())
            return {row.line, 0};
        count -= row.index + 1;
        row = {row.line - 1, m_lines.rows(row.line - 1) - 1};
    }
    return row;
}

// When the text has fewer rows than the view, rowsUp() stops early and this is the text's first
// row.
TextPosition ConsoleView::endTop() const {
    const TextPosition lastRow{m_lines.last(), m_lines.rows(m_lines.last()) - 1};
    return rowsUp(lastRow, rowsInSight() - 1);
}

bool ConsoleView::endShown() const { return m_top >= endTop(); }

// Counts from the nearer end of the text. With lines of 2, 3 and 1 rows, the start of the third is
// reached from the back: 6 - 1 + 0 = 5.
qint64 ConsoleView::rowsBefore(TextPosition row) const {
    qint64 rows = 0;
    if (row.line - m_lines.first() <= m_lines.last() - row.line) {
        for (qint64 n = m_lines.first(); n < row.line; ++n)
            rows += m_lines.rows(n);
        return rows + row.index;
    }
    for (qint64 n = row.line; n <= m_lines.last(); ++n)
        rows += m_lines.rows(n);
    return m_lines.rows() - rows + row.index;
}

void ConsoleView::showEnd() { m_top = endTop(); }

void ConsoleView::syncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const qint64 most = std::max<qint64>(0, m_lines.rows() - rowsInSight());
    // At the end the value is known without counting. m_topValue keeps the full count even where
    // the bar's own value is cut to INT_MAX.
    m_topValue = endShown() ? most : rowsBefore(m_top);
    // Both setRange() and setValue() can emit valueChanged, and the slot would then move m_top
    // again; the flag makes it return at once.
    m_settingBar = true;
    bar->setRange(0, int(std::min<qint64>(most, INT_MAX)));
    bar->setPageStep(rowsInSight());
    bar->setSingleStep(1);
    bar->setValue(int(std::min<qint64>(m_topValue, INT_MAX)));
    m_settingBar = false;
}

// The scroll bar counts rows; the view moves from the nearest place it knows.
void ConsoleView::scrollBar_valueChanged(int value) {
    if (m_settingBar)
        return;
    const qint64 most = verticalScrollBar()->maximum();
    // Rows are walked from whichever is nearest: the present top, the start or the end. With a
    // maximum of 1000 and the top at 400, going to 410 walks 10 rows down; from 100 to 990 it
    // walks 10 up from endTop(), not 890 down.
    const qint64 delta = value - m_topValue;
    if (value >= most)
        m_top = endTop();
    else if (value <= 0)
        m_top = {m_lines.first(), 0};
    else if (std::abs(delta) <= std::min<qint64>(value, most - value))
        m_top = delta > 0 ? rowsDown(m_top, delta) : rowsUp(m_top, -delta);
    else if (value < most - value)
        m_top = rowsDown({m_lines.first(), 0}, value);
    else
        m_top = rowsUp(endTop(), most - value);
    m_topValue = value;
    viewport()->update();
}

// Left empty, as scrollBar_valueChanged() already sets m_top and asks for a repaint.
void ConsoleView::scrollContentsBy(int, int) {}

// Goes through the bar, so its slot stays the one place that turns a value into m_top. The sum is
// made in 64 bits and clamped before it becomes an int.
void ConsoleView::scrollRows(qint64 rows) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(int(std::clamp<qint64>(bar->value() + rows, 0, bar->maximum())));
}

TextPosition ConsoleView::rowOf(TextPosition position) const {
    const qsizetype cell = cellOf(position.line, position.index);
    // A position at the end of a full last row would fall in a row that is not there: with a wrap
    // of 80, cell 80 of a one-row line gives 1, which is held to 0.
    const qsizetype row = std::min(cell / m_lines.wrap(), m_lines.rows(position.line) - 1);
    return {position.line, row};
}

void ConsoleView::showPosition(TextPosition position) {
    const TextPosition row = rowOf(position);
    const TextPosition lastInSight = rowsDown(m_top, rowsInSight() - 1);
    // A row already in sight leaves the view where it is. Otherwise it comes to about the middle,
    // unless that would show empty space below the last row.
    if (row < m_top || row > lastInSight)
        m_top = std::min(rowsUp(row, rowsInSight() / 2), endTop());
    syncScrollBar();
    viewport()->update();
}

// Cells ---------------------------------------------------------------------

qsizetype ConsoleView::cellOf(qint64 line, qsizetype index) const {
    return m_lines.cellOf(line, index);
}

qsizetype ConsoleView::indexOfCell(qint64 line, qsizetype cell) const {
    return m_lines.indexOfCell(line, cell);
}

TextPosition ConsoleView::positionAtPoint(QPoint point) const {
    // Division rounds towards zero, so a point above the view needs one row more: with rows of 16
    // pixels, y = 20 gives row 1 and y = -5 gives -1.
    const qint64 rows = point.y() >= 0 ? point.y() / m_rowHeight : point.y() / m_rowHeight - 1;
    const TextPosition row = rows >= 0 ? rowsDown(m_top, rows) : rowsUp(m_top, -rows);
    // Half a cell is added so that a point goes to the nearer edge: a click on the right half of a
    // character lands after it. The column may equal the wrap, the right edge of the row.
    const auto column = std::clamp<qsizetype>(
        qsizetype((point.x() - textMargin) / m_cellWidth + 0.5), 0, m_lines.wrap());
    // A click to the right of a short line lands at its end.
    const qsizetype cell = std::min(row.index * m_lines.wrap() + column, m_lines.columns(row.line));
    return {row.line, indexOfCell(row.line, cell)};
}

// Painting ------------------------------------------------------------------

void ConsoleView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setFont(font());
    TextPosition row = m_top;
    // Runs to the viewport's full height, so a row cut off at the bottom is painted too, though
    // rowsInSight() does not count it.
    for (int y = 0; y < viewport()->height(); y += m_rowHeight) {
        paintRow(painter, row, y);
        const TextPosition next = rowsDown(row, 1);
        if (next == row)
            break;
        row = next;
    }
    if (!hasFocus())
        return;
    // The caret stands after the last character, where typing goes.
    const QRect cell = cellRect(endPosition());
    // Empty when the end of the text is scrolled out of sight.
    if (cell.isEmpty())
        return;
    // After a full row the caret's cell lies right of the last column, so the caret is held to the
    // viewport's last pixel.
    painter.fillRect(
        QRect(std::min(cell.left(), viewport()->width() - 1), cell.top(), 1, m_rowHeight),
        palette().text());
}

// How many rows down from the top a row lies, looking no further than the rows in sight.
qint64 ConsoleView::rowsInSightBefore(TextPosition row) const {
    qint64 rows = 0;
    // Gives up at rowsInSight() + 1, which cellRect() takes as out of sight; a result of exactly
    // rowsInSight() is the row cut off at the bottom.
    for (TextPosition r = m_top; r < row && rows <= rowsInSight(); r = rowsDown(r, 1))
        ++rows;
    return rows;
}

QRect ConsoleView::cellRect(TextPosition position) const {
    const TextPosition row = rowOf(position);
    if (row < m_top)
        return {};
    const qint64 rows = rowsInSightBefore(row);
    if (rows > rowsInSight())
        return {};
    // Takes off the cells of the line's rows above: cell 85 with a wrap of 80 stands in row 1,
    // column 5.
    const qsizetype cell = cellOf(position.line, position.index) - row.index * m_lines.wrap();
    return QRect(textMargin + int(cell * m_cellWidth), int(rows * m_rowHeight),
                 int(std::ceil(m_cellWidth)), m_rowHeight);
}

void ConsoleView::paintRow(QPainter& painter, TextPosition row, int y) const {
    const qint64 line = row.line;
    const qsizetype columns = m_lines.columns(line);
    const qsizetype first = row.index * m_lines.wrap();
    // A TAB is drawn as its spaces, as the painter would otherwise move it to a
    // tab stop of its own.
    const QString cells = m_lines.cells(line, first, first + m_lines.wrap());

    // The selected cells of this row; a line end inside the selection takes one cell more.
    qsizetype selectedFrom = 0;
    qsizetype selectedTo = 0;
    if (const auto range = selection();
        range && range->first.line <= line && line <= range->second.line) {
        const qsizetype from = line == range->first.line ? cellOf(line, range->first.index) : 0;
        const qsizetype to =
            line == range->second.line ? cellOf(line, range->second.index) : columns + 1;
        // Turns cells of the line into cells of this row. With a wrap of 80, a selection from cell
        // 70 to 100 gives, in row 1, -10 held to 0 and 20, so its first 20 cells are marked. A row
        // outside the selection gets two equal ends and no highlight.
        selectedFrom = std::clamp(from - first, qsizetype(0), m_lines.wrap());
        selectedTo = std::clamp(to - first, qsizetype(0), m_lines.wrap());
        if (selectedTo > selectedFrom)
            painter.fillRect(QRectF(textMargin + selectedFrom * m_cellWidth, y,
                                    (selectedTo - selectedFrom) * m_cellWidth, m_rowHeight),
                             palette().highlight());
    }
    const auto penAt = [&](qsizetype i) {
        return i >= selectedFrom && i < selectedTo ? palette().highlightedText().color()
                                                   : palette().text().color();
    };
    qsizetype i = 0;
    while (i < cells.size()) {
        painter.setPen(penAt(i));
        if (isPicture(cells[i])) {
            const QRectF cell(textMargin + i * m_cellWidth, y, m_cellWidth, m_rowHeight);
            // Saved and restored so that the clip holds for this one cell and not for the text
            // after it.
            painter.save();
            painter.setClipRect(cell);
            painter.drawText(cell, Qt::AlignCenter, QString(cells[i]));
            painter.restore();
            ++i;
            continue;
        }
        // Gathers the longest run of ordinary characters on one side of the selection's edge, as
        // one drawText() call has one pen. Each run starts at its own cell's place, so widths
        // rounded by the font do not add up along the row.
        const bool selected = i >= selectedFrom && i < selectedTo;
        qsizetype j = i + 1;
        while (j < cells.size() && !isPicture(cells[j])
               && (j >= selectedFrom && j < selectedTo) == selected)
            ++j;
        painter.drawText(QPointF(textMargin + i * m_cellWidth, y + m_ascent),
                         cells.sliced(i, j - i));
        i = j;
    }
}

// Size ----------------------------------------------------------------------

void ConsoleView::layOut() {
    const QFontMetricsF metrics(font());
    // At least 1, as the widths below are divided by it; the row height is bounded for the same
    // reason.
    m_cellWidth = std::max<qreal>(1, metrics.horizontalAdvance(u'M'));
    // The baseline stands a whole pixel down, so the row holds the ascent and
    // the descent each rounded up: a descender must not reach into the next row.
    m_ascent = int(std::ceil(metrics.ascent()));
    m_rowHeight = std::max(1, m_ascent + int(std::ceil(metrics.descent())));
    // Asked before setWrap() changes the row counts, after which m_top could no longer tell
    // whether the end was in view. A view at the end stays there; one scrolled back keeps its line
    // on top.
    const bool atEnd = endShown();
    // A viewport of 646 pixels and cells of 8 give (646 - 6) / 8 = 80 columns. A viewport narrower
    // than its margins still gets one.
    m_lines.setWrap(std::max(1, int((viewport()->width() - 2 * textMargin) / m_cellWidth)));
    if (atEnd)
        showEnd();
    else
        keepTopInText();
    syncScrollBar();
    placeFindField();
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layOut();
}

void ConsoleView::placeFindField() {
    // In the view's own coordinates, as the field is a child of the view and not of the viewport.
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
            // Ignoring the event passes it on to the parent widget.
            event->ignore();
            return;
        }
        typeLineBreak();
    } else if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        scrollRows(event->key() == Qt::Key_PageUp ? -rowsInSight() : rowsInSight());
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        scrollRows(event->key() == Qt::Key_Up ? -1 : 1);
    } else if (control && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        QScrollBar* bar = verticalScrollBar();
        // Goes through the bar, whose slot moves m_top.
        bar->setValue(event->key() == Qt::Key_Home ? 0 : bar->maximum());
    } else if (event->key() == Qt::Key_Backspace) {
        // Takes the same steps as type(): change the lines, keep the top row valid, then ask for a
        // refresh.
        m_lines.eraseLast();
        keepTopInText();
        changed();
    } else if (!event->text().isEmpty() && !control && !(modifiers & Qt::AltModifier)
               && event->text().front().isPrint()) {
        type(typedBytes(event->text()));
    } else {
        // Keys without printable text, such as Escape, and those held with Alt or Ctrl end up here
        // and type nothing.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const TextPosition at = positionAtPoint(event->position().toPoint());
    // Shift keeps the old anchor and moves only the head. A plain press sets both to one place,
    // which selects nothing but gives the drag its anchor.
    if (event->modifiers() & Qt::ShiftModifier && m_anchor) {
        select(*m_anchor, at);
    } else {
        select(at, at);
    }
    // From here until the release, refresh() leaves the view where it is, so arriving lines do not
    // pull the rows from under the pointer.
    m_dragging = true;
    m_dragPoint = event->position().toPoint();
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    extendSelection(m_dragPoint);
    // Only the height counts: a pointer left or right of the text, but level with it, does not
    // scroll.
    if (viewport()->rect().contains(QPoint(0, m_dragPoint.y())))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    // The view is not moved here; it goes to the end with the next refresh.
    m_dragging = false;
    m_autoScroll.stop();
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const TextPosition at = positionAtPoint(event->position().toPoint());
    const auto [from, to] = wordAround(m_lines.content(at.line), at.index);
    select({at.line, from}, {at.line, to});
    // Moves before the button is released must not shrink or stretch the word just selected.
    m_dragging = false;
}

// While a drag is held above or below the rows, the view moves a row a tick
// for each row that the pointer is away, and the selection follows.
void ConsoleView::autoScroll_Timeout() {
    const int y = m_dragPoint.y();
    // With rows of 16 pixels and a height of 400, y = -5 gives -1 and y = -20 gives -2, while y =
    // 405 gives 1 and y = 420 gives 2.
    const int away = y < 0 ? y / m_rowHeight - 1 : (y - viewport()->height()) / m_rowHeight + 1;
    // Scrolls first, as extendSelection() finds the position under the pointer from the new top
    // row.
    scrollRows(away);
    extendSelection(m_dragPoint);
}

void ConsoleView::extendSelection(QPoint point) {
    if (m_anchor)
        select(*m_anchor, positionAtPoint(point));
}

QMenu* ConsoleView::contextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ConsoleMenu"));
    // The menu is made anew for each opening and deletes itself when closed, so the enabled
    // entries fit the selection and clipboard of that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& caption, QKeySequence::StandardKey key, auto slot) {
        QAction* action = menu->addAction(caption, this, slot);
        action->setShortcut(key);
        return action;
    };
    add(QStringLiteral("&Copy"), QKeySequence::Copy, &ConsoleView::copy)
        ->setEnabled(selection().has_value());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // The clipboard may hold no data object at all, so the pointer is tested first.
    add(QStringLiteral("&Paste"), QKeySequence::Paste, &ConsoleView::paste)
        ->setEnabled(clipboard && clipboard->hasText());
    add(QStringLiteral("Select &All"), QKeySequence::SelectAll, &ConsoleView::selectAll);
    menu->addSeparator();
    add(QStringLiteral("&Find\u2026"), QKeySequence::Find, &ConsoleView::showFind);
    add(QStringLiteral("&Save As\u2026"), QKeySequence::Save, &ConsoleView::saveAs);
    return menu;
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns while the menu is still open, which is why the menu cannot be a local
    // object.
    contextMenu()->popup(event->globalPos());
}

void ConsoleView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // paintEvent() draws the caret only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void ConsoleView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
