#pragma once

#include "terminal/LineGatherer.h"
#include "terminal/LineStore.h"
#include "terminal/TextPosition.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QFileDialog;
class QLineEdit;
class QMenu;

// The console: a text box of lines that keeps up with a flood. Its text is
// bytes, held in a LineStore; what it shows is drawn on a grid of cells, one
// character a cell, each line wrapped at the box's width. Only the rows in
// sight are drawn, and at most once a frame. After every change of the text
// the view shows its end, where the caret always stands; what the user types
// goes there too. A selection is held by line number, so the lines that come
// and go leave it where it is.
class ConsoleView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qsizetype scrollbackLines = LineStore::scrollbackLines;
    // However often the text changes, the view catches up at most once a
    // frame: the first change shows at once, the later ones at the frame's end.
    static constexpr std::chrono::milliseconds frameTime{16};

    explicit ConsoleView(QWidget* parent = nullptr);
    ~ConsoleView() override;

    // A device line, or a part of one, from the line gatherer, through Traitement.
    void receive(const DeviceLine& line);
    // The link to the device closed: its line under way ends there.
    void endReceived();
    // Typed text at the end, where the caret stands.
    void type(QByteArrayView bytes);
    // What Enter types when it does not send: a line break, as a text box ends its lines.
    void typeLineBreak();

    [[nodiscard]] const LineStore& lines() const { return m_lines; }
    // The lines held that have ended, without their line ends, oldest first.
    [[nodiscard]] QList<QByteArray> receivedLines() const;
    [[nodiscard]] qint64 lineCount() const { return m_lines.last() - m_lines.first(); }
    // The whole text as characters, lines ended by "\n".
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] std::optional<std::pair<TextPosition, TextPosition>> selection() const;
    void select(TextPosition from, TextPosition to);
    void selectAll();
    void copy() const;
    void paste();
    // Opens the file dialog; the text is written once a file is chosen.
    void saveAs();
    // Writes the text to `path` as it came; says why on failure.
    void saveTo(const QString& path);
    void showFind();
    // Selects the next match of the find field's text and shows it; false when there is none.
    bool findNext(bool backwards = false);

    // The first row in sight: a line and a row of it.
    [[nodiscard]] TextPosition top() const { return m_top; }
    [[nodiscard]] bool endShown() const;
    [[nodiscard]] int rowsInSight() const;
    [[nodiscard]] QLineEdit& findField() const { return *m_findField; }
    // Brings the row of a position into sight.
    void showPosition(TextPosition position);
    // The position nearest to a point of the viewport.
    [[nodiscard]] TextPosition positionAtPoint(QPoint point) const;
    // Where a position's cell lies in the viewport; empty when out of sight.
    [[nodiscard]] QRect cellRect(TextPosition position) const;
    [[nodiscard]] TextPosition endPosition() const;

signals:
    // The view has caught up with the text: the lines up to the open one are shown.
    void refreshed();
    // Saving failed; the message names the file and the reason.
    void saveFailed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepTopInText();
    void forgetSelection();
    void changed();
    void refresh();
    void frameTimer_Timeout();
    void showEnd();
    void syncScrollBar();
    void scrollBar_valueChanged(int value);
    void scrollRows(qint64 rows);
    void layOut();
    void placeFindField();
    void autoScroll_Timeout();
    void extendSelection(QPoint point);
    void notifyAccessibility();

    [[nodiscard]] TextPosition endTop() const;
    [[nodiscard]] TextPosition rowsDown(TextPosition row, qint64 count) const;
    [[nodiscard]] TextPosition rowsUp(TextPosition row, qint64 count) const;
    [[nodiscard]] qint64 rowsBefore(TextPosition row) const;
    [[nodiscard]] TextPosition rowOf(TextPosition position) const;
    [[nodiscard]] qsizetype cellOf(qint64 line, qsizetype index) const;
    [[nodiscard]] qsizetype indexOfCell(qint64 line, qsizetype cell) const;
    [[nodiscard]] qint64 rowsInSightBefore(TextPosition row) const;
    void paintRow(QPainter& painter, TextPosition row, int y) const;
    QMenu* contextMenu();

    LineStore m_lines;
    qreal m_cellWidth = 1;
    int m_rowHeight = 1;
    int m_ascent = 0;
    TextPosition m_top; // the first row in sight, as a line and a row of it
    qint64 m_topValue = 0;
    bool m_settingBar = false;
    std::optional<TextPosition> m_anchor;
    TextPosition m_head;
    bool m_dragging = false;
    QPoint m_dragPoint;
    QTimer m_autoScroll;
    QTimer m_frameTimer;
    bool m_changedInFrame = false;
    QLineEdit* m_findField = nullptr;
    QPointer<QFileDialog> m_saveDialog;
    qint64 m_reportedDropped = 0; // accessibility: the text as last reported
    qint64 m_reportedCharacters = 0;
};
