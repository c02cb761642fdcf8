#pragma once

#include "terminal/ConsoleModel.h"
#include "terminal/ConsoleViewState.h"
#include "terminal/ShownLines.h"
#include "terminal/TextPosition.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <chrono>
#include <optional>

class ConsoleFindField;
class QLineEdit;
class QMenu;

// The console: a text box of lines that keeps up with a flood. Its text is
// bytes, held by the ConsoleModel it watches; what it shows is drawn on a grid of cells, one
// character a cell, each line wrapped at the box's width, in the form the
// context menu chooses: with each line's time, and as hex. Only the rows in
// sight are drawn, and at most once a frame. After every change of the text
// the view shows its end, where the caret always stands; what the user types
// goes there too. What it shows (the top row, the selection, the rows) is
// kept by a ConsoleViewState; the widget paints it and takes input.
class ConsoleView final : public QAbstractScrollArea, private ConsoleModel::Watcher {
    Q_OBJECT
public:
    static constexpr qsizetype scrollbackLines = ConsoleModel::scrollbackLines;
    // However often the text changes, the view catches up at most once a
    // frame: the first change shows at once, the later ones at the frame's end.
    static constexpr std::chrono::milliseconds frameTime{16};

    // Shows `model`, which outlives the view; what the user types goes to it.
    explicit ConsoleView(ConsoleModel& model, QWidget* parent = nullptr);
    ~ConsoleView() override;

    [[nodiscard]] ConsoleModel& model() const { return m_model; }
    [[nodiscard]] const LineStore& lines() const { return m_model.lines(); }
    // The lines as shown now, in the form chosen.
    [[nodiscard]] ShownLines shown() const { return m_state.shown(); }
    [[nodiscard]] const ConsoleViewState& state() const { return m_state; }
    // The whole text as shown, lines ended by "\n".
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] std::optional<std::pair<TextPosition, TextPosition>> selection() const {
        return m_state.selection();
    }
    void select(TextPosition from, TextPosition to);
    void selectAll();
    void copy() const;
    void paste();
    // Save As from the menu or the keys: the window asks for the file and writes it.
    void saveAs() { emit saveAsWanted(); }
    void showFind();
    // Selects the next match of the find field's text and shows it; false when there is none.
    bool findNext(bool backwards = false);

    // The form, from the context menu's Timestamps and Hex.
    [[nodiscard]] ShownForm form() const { return m_state.form(); }
    void showForm(ShownForm form);
    // Entries the window adds to the context menu, after the console's own.
    void addMenuAction(QAction* action);

    // The first row in sight: a line and a row of it.
    [[nodiscard]] TextPosition top() const { return m_state.top(); }
    [[nodiscard]] bool endShown() const { return m_state.endShown(); }
    [[nodiscard]] int rowsInSight() const;
    [[nodiscard]] QLineEdit& findField() const;
    // Brings the row of a position into sight.
    void showPosition(TextPosition position);
    // The position nearest to a point of the viewport.
    [[nodiscard]] TextPosition positionAtPoint(QPoint point) const;
    // Where a position's cell lies in the viewport; empty when out of sight.
    [[nodiscard]] QRect cellRect(TextPosition position) const;
    [[nodiscard]] TextPosition endPosition() const { return m_state.endPosition(); }

signals:
    // The view has caught up with the text: the lines up to the open one are shown.
    void refreshed();
    // The form shown changed, by the menu or by showForm().
    void formChanged(ShownForm form);
    // The user switched Timestamps or Hex: the choice to remember.
    void formChosen(ShownForm form);
    void saveAsWanted();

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

private:
    void consoleChanged(const ConsoleModel::Change& change) override;
    void changed();
    void refresh();
    void frameTimer_Timeout();
    void syncScrollBar();
    void scrollBar_valueChanged(int value);
    void moved();
    void layOut();
    void placeFindField();
    void autoScroll_Timeout();
    void extendSelection(QPoint point);
    void selectionMade();
    void formActions_toggled();

    void paintRow(QPainter& painter, TextPosition row, int y) const;
    void paintCells(QPainter& painter, const QString& cells, qsizetype at, int y,
                    std::pair<qsizetype, qsizetype> selected, const QColor& colour) const;
    QMenu* contextMenu();

    ConsoleModel& m_model;
    ConsoleViewState m_state{m_model.layout()};
    qreal m_cellWidth = 1;
    int m_rowHeight = 1;
    int m_ascent = 0;
    bool m_settingBar = false;
    bool m_dragging = false;
    QPoint m_dragPoint;
    // A press soon after a double click, near it, is a triple click.
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPoint;
    QTimer m_autoScroll;
    QTimer m_frameTimer;
    bool m_changedInFrame = false;
    ConsoleFindField* m_findField = nullptr;
    QAction m_timesAction;
    QAction m_hexAction;
    QList<QAction*> m_menuActions;
};
