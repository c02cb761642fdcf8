#pragma once

#include <QDialog>

class QLabel;

// Says that a picture is being read, with the way to stop it: Stop, or
// Escape. It is not modal, so that another picture can be chosen meanwhile,
// which takes the read over.
class ReadingNote final : public QDialog {
    Q_OBJECT
public:
    explicit ReadingNote(QWidget* window);

    // `fileName` is being read from now on.
    void reading(const QString& fileName);
    // The read has ended, however it ended.
    void over();

private:
    QLabel* m_text = nullptr;
};
