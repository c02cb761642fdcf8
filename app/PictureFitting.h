#pragma once

#include "app/CommonDialog.h"
#include "app/ReadingNote.h"
#include "image/MonoPicture.h"
#include "image/PictureReading.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PictureFitDialog;
class QWidget;

// A fit dialog over `window` that opens with the options the user left, for
// an earlier picture or in an earlier run, and keeps each one the user sets.
[[nodiscard]] PictureFitDialog* rememberingFitDialog(const QString& fileName,
                                                     std::shared_ptr<const PictureFitter> fitter,
                                                     QWidget& window);

// "Fit a picture…", a picture dropped on the window or chosen through IMAGE:
// the file is chosen or given, read away from the window's thread while a note
// says so, and shown in the fit dialog, one at a time; "Use" in the dialog
// hands the result on.
class PictureFitting final : public QObject {
    Q_OBJECT
public:
    explicit PictureFitting(QWidget& window, QObject* parent = nullptr);

    // Asks for a picture file; returns at once.
    void choose();
    // Reads `fileName` and opens the dialog on it; nothing while the dialog
    // shows. A read under way is dropped for it.
    void open(const QString& fileName);
    // A read under way is dropped: another picture was chosen, or the user stopped it.
    void stop();
    // A file dropped on `widget` is opened, also where the widget takes dropped text.
    void takeDrops(QWidget& widget);

signals:
    void used(const MonoPicture& picture);
    // The file could not be read as a picture: its name and the reason.
    void failed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDialog(const QString& fileName, std::shared_ptr<const PictureFitter> fitter);

    QWidget& m_window;
    CommonDialog m_chooser;
    PictureReading m_reading;
    ReadingNote m_note;
    QPointer<PictureFitDialog> m_dialog;
};
