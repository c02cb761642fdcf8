#pragma once

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

// The file-open dialog of the window. It is shown without a nested event loop:
// ShowOpen() returns at once and Closed follows when the user has chosen a file
// or cancelled; FileName then holds the full path, or is empty after a cancel.
class CommonDialog final : public QObject {
    Q_OBJECT
public:
    // The dialog is a child of `parent`, the window it is modal to.
    explicit CommonDialog(QWidget* parent);

    void setDefaultExt(const QString& extension) { m_defaultExt = extension; }
    // Pairs of description and pattern, all separated by "|": "BitMaP File|*.bmp".
    void setFilter(const QString& filter) { m_filter = filter; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }

    void ShowOpen();
    [[nodiscard]] QString FileName() const { return m_fileName; }

signals:
    void Closed();

private:
    void onFinished(int result);

    QFileDialog* m_dialog = nullptr;
    QString m_defaultExt;
    QString m_filter;
    QString m_dialogTitle;
    QString m_fileName;
};
