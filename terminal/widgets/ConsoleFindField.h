#pragma once

#include <QLineEdit>

// The console's find field: the text to find, typed over the console's
// corner. Enter and F3 ask for the next match, Shift for the one before, and
// Escape closes it. Its text turns red while it matches nothing.
class ConsoleFindField final : public QLineEdit {
    Q_OBJECT
public:
    explicit ConsoleFindField(QWidget* parent);

    void showFound(bool found);

signals:
    void nextWanted(bool backwards);
    void closeWanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
