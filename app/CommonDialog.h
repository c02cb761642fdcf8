#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;

// A file dialog of the window. It is shown without a nested event loop:
// ShowOpen() or ShowSave() returns at once and Closed follows when the user has
// chosen a file or cancelled; FileName then holds the full path, or is empty
// after a cancel. A file chosen to save that exists is replaced only when the
// user says so to a question, opened the same way; No is a cancel. Every one
// opens in the folder of the file chosen last in any of them, in this run or
// an earlier one.
class CommonDialog final : public QObject {
    Q_OBJECT
public:
    // The dialog is modal to `window`, and its object is named `name`. Whoever
    // holds this object owns the dialog: both go before the window does.
    explicit CommonDialog(QWidget* window, const QString& name = QStringLiteral("CommonDialog"));
    ~CommonDialog() override;

    void setDefaultExt(const QString& extension) { m_defaultExt = extension; }
    // Pairs of description and pattern, all separated by "|": "BitMaP File|*.bmp".
    void setFilter(const QString& filter) { m_filter = filter; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }

    void ShowOpen();
    void ShowSave(const QString& suggestedName);
    [[nodiscard]] QString FileName() const { return m_fileName; }

signals:
    void Closed();

private:
    void configure(QFileDialog::AcceptMode mode);
    void onFinished(int result);
    void askToReplace();

    std::unique_ptr<QFileDialog> m_dialog;
    QString m_defaultExt;
    QString m_filter;
    QString m_dialogTitle;
    QString m_fileName;
};

// Sets `dialog` to the BMP files that "Save as BMP…" writes, under `title`.
void offerBmpFiles(CommonDialog& dialog, const QString& title);
// The same BMP files first, as IMAGE opens them, then every picture the
// program reads, for the fit dialog.
void offerBmpAndPictureFiles(CommonDialog& dialog, const QString& title);
// "Pictures|*.bmp *.png …", every format this Qt reads, in CommonDialog's form.
[[nodiscard]] QString pictureFilesFilter();
