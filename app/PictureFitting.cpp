/*
 * Takes a picture from a file name to the fit dialog. A name comes from the chooser, from a drop
 * or from a caller, and each goes through open(), which starts the read and shows the note. The
 * read ends in showDialog() or in the failed signal, and stopping the note drops it; on each of
 * these ways the note is hidden. m_dialog, which clears itself when the dialog is deleted, keeps a
 * second dialog from opening over the first.
 */
#include "app/PictureFitting.h"

#include "app/PictureFitDialog.h"
#include "app/SavedFitOptions.h"
#include "app/UserSettings.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local file of a drop; empty when it brings none.
QString droppedFile(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

PictureFitting::PictureFitting(QWidget& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_chooser(&window, QStringLiteral("PictureChooser"))
    , m_note(&window) {
    // Then any file, since a picture's name need not say what it is.
    m_chooser.setFilter(pictureFilesFilter() + QStringLiteral("|All files|*"));
    m_chooser.setDialogTitle(QStringLiteral("Choose a picture to fit"));
    connect(&m_chooser, &CommonDialog::Closed, this, [this] {
        if (const QString fileName = m_chooser.FileName(); !fileName.isEmpty())
            open(fileName);
    });
    connect(&m_reading, &PictureReading::read, this, &PictureFitting::showDialog);
    connect(&m_reading, &PictureReading::failed, this, [this](const QString& message) {
        m_note.over();
        emit failed(message);
    });
    // Rejecting the note is the user's stop. over() merely hides it, which emits no rejected, so a
    // read that ends by itself does not come through here.
    connect(&m_note, &QDialog::rejected, this, &PictureFitting::stop);
}

void PictureFitting::takeDrops(QWidget& widget) {
    widget.setAcceptDrops(true);
    widget.installEventFilter(this);
}

bool PictureFitting::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three
    // types let through above.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString fileName = droppedFile(*drop->mimeData());
    // Without a local file the event goes on to the widget, whose own handling of dropped text
    // keeps working.
    if (fileName.isEmpty())
        return QObject::eventFilter(watched, event);
    // The enter and move events must be accepted too, or the drop itself would not be delivered.
    // Returning true then keeps the widget from inserting the file's address as text.
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        open(fileName);
    return true;
}

namespace {
// Where a dialog's options go while it is open: one QSettings, which writes
// them out in its own time rather than at each move of a slider.
class KeptFitOptions final : public QObject {
public:
    explicit KeptFitOptions(PictureFitDialog& dialog)
        : QObject(&dialog) {
        connect(&dialog, &PictureFitDialog::optionsChanged, this,
                [this](const FitOptions& options) { saveFitOptions(m_settings, options); });
    }

private:
    QSettings m_settings{userSettings()};
};
} // namespace

PictureFitDialog* rememberingFitDialog(const QString& fileName,
                                       std::shared_ptr<const PictureFitter> fitter,
                                       QWidget& window) {
    auto* dialog =
        new PictureFitDialog(fileName, std::move(fitter), savedFitOptions(userSettings()), &window);
    // Not leaked: the dialog owns it. It connects after the dialog's first drawing, so the options
    // just read are not written straight back.
    new KeptFitOptions(*dialog);
    return dialog;
}

void PictureFitting::choose() { m_chooser.ShowOpen(); }

void PictureFitting::open(const QString& fileName) {
    if (m_dialog)
        return;
    m_reading.start(fileName);
    m_note.reading(fileName);
}

void PictureFitting::stop() {
    m_reading.stop();
    m_note.over();
}

void PictureFitting::showDialog(const QString& fileName,
                                std::shared_ptr<const PictureFitter> fitter) {
    m_note.over();
    // Checked again here, since a dialog may have opened between the start of the read and its
    // end.
    if (m_dialog)
        return;
    m_dialog = rememberingFitDialog(fileName, std::move(fitter), m_window);
    connect(m_dialog, &PictureFitDialog::used, this, &PictureFitting::used);
    // Returns at once; the result arrives later through the signal connected above.
    m_dialog->open();
}
