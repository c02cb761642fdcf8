/*
 * Lets the user fit a picture to the device's display and see the outcome at once. The controls
 * themselves hold the options; each change runs render(), which reads them, fits the picture again
 * and keeps the outcome in m_result. Both ways out, handing the picture on and saving it as BMP,
 * take that same m_result, so they give what the preview shows. The constructor's order counts:
 * controls are built, set, bound to render(), and then drawn once.
 */
#include "app/PictureFitDialog.h"

#include "app/UserMessage.h"
#include "base/FileAccess.h"
#include "serial/Link.h"
#include "terminal/Protocol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A dark pixel is one pixel command on the line.
const double secondsPerDarkPixel =
    double(pixelCommand(0, 0).size()) / bytesPerSecond(deviceLink.line);

// Hands back the widget with its own type, so that a control can be made, named and stored in one
// expression. The object name is for finding it in code, the spoken one for screen readers.
template <typename Widget> Widget* named(Widget* widget, const char* name, const QString& spoken) {
    widget->setObjectName(QLatin1StringView(name));
    widget->setAccessibleName(spoken);
    return widget;
}

// Each item carries its enumerator as data. options() and setOptions() go by that data, so rows
// can be reordered or reworded without changing what a choice means.
QComboBox* choices(const char* name, const QString& spoken,
                   std::initializer_list<std::pair<QString, int>> items) {
    auto* box = named(new QComboBox, name, spoken);
    for (const auto& [text, value] : items)
        box->addItem(text, value);
    return box;
}

} // namespace

PictureFitDialog::PictureFitDialog(const QString& fileName,
                                   std::shared_ptr<const PictureFitter> fitter,
                                   const FitOptions& options, QWidget* parent)
    : QDialog(parent)
    , m_fileName(fileName)
    , m_fitter(std::move(fitter)) {
    setObjectName(QStringLiteral("PictureFitDialog"));
    setWindowTitle(QStringLiteral("Fit a picture: %1").arg(QFileInfo(fileName).fileName()));
    setAccessibleName(QStringLiteral("Fit a picture"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so whoever keeps a pointer to it needs one that
    // notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    setOptions(options);
    bindEvents();
    // This first drawing also emits optionsChanged, before a caller has had the chance to connect:
    // opening the dialog tells no listener of a change.
    render();
}

void PictureFitDialog::buildControls() {
    m_preview = named(new QLabel, "FitPreview", QStringLiteral("Picture as the device shows it"));
    // The 2 leaves room for the frame, one pixel on each side. At three times a 128x64 display the
    // label is 386 by 194, and the picture inside it is not cut.
    m_preview->setFixedSize(bitmapWidth * previewScale + 2, bitmapHeight * previewScale + 2);
    m_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_preview->setAlignment(Qt::AlignCenter);

    m_placement = choices("Placement", QStringLiteral("Placement"),
                          {{QStringLiteral("Fit inside"), int(Placement::Fit)},
                           {QStringLiteral("Fill, cropped"), int(Placement::Fill)},
                           {QStringLiteral("Stretch"), int(Placement::Stretch)}});
    m_background = choices("Background", QStringLiteral("Background"),
                           {{QStringLiteral("White"), int(Background::White)},
                            {QStringLiteral("Black"), int(Background::Black)}});
    m_dithering =
        choices("Dithering", QStringLiteral("Dithering"),
                {{QStringLiteral("None"), int(Dithering::None)},
                 {QStringLiteral("Floyd–Steinberg"), int(Dithering::FloydSteinberg)},
                 {QStringLiteral("Atkinson"), int(Dithering::Atkinson)},
                 {QStringLiteral("Jarvis–Judice–Ninke"), int(Dithering::JarvisJudiceNinke)},
                 {QStringLiteral("Bayer 4×4"), int(Dithering::Bayer4x4)}});

    m_threshold = named(new QSlider(Qt::Horizontal), "Threshold", QStringLiteral("Threshold"));
    m_thresholdValue = named(new QSpinBox, "ThresholdValue", QStringLiteral("Threshold value"));
    // Both ranges must stay equal. Each control clamps what it is given, so with different ranges
    // the slider and the number could disagree.
    m_threshold->setRange(0, 255);
    m_thresholdValue->setRange(0, 255);
    auto* threshold = new QHBoxLayout;
    threshold->addWidget(m_threshold);
    threshold->addWidget(m_thresholdValue);

    m_invert = named(new QCheckBox(QStringLiteral("Invert")), "Invert", QStringLiteral("Invert"));
    // Labels are read by their text.
    m_darkPixels = new QLabel;
    m_darkPixels->setObjectName(QStringLiteral("DarkPixels"));
    m_saved = new QLabel;
    m_saved->setObjectName(QStringLiteral("Saved"));
    m_saved->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Placement:"), m_placement);
    form->addRow(QStringLiteral("&Background:"), m_background);
    form->addRow(QStringLiteral("&Threshold:"), threshold);
    form->addRow(QStringLiteral("&Dithering:"), m_dithering);
    form->addRow(QString(), m_invert);
    // The label of a row that holds two controls names the slider.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(threshold)))
        label->setBuddy(m_threshold);

    auto* buttons = new QDialogButtonBox;
    auto* use = named(buttons->addButton(QStringLiteral("Use"), QDialogButtonBox::AcceptRole),
                      "Use", QStringLiteral("Use"));
    use->setDefault(true);
    // A button with the action role sets off neither accepted nor rejected, so it has its own
    // connection below, and saving leaves the dialog open.
    auto* saveBmp =
        named(buttons->addButton(QStringLiteral("Save as BMP…"), QDialogButtonBox::ActionRole),
              "SaveBmp", QStringLiteral("Save as BMP…"));
    named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "Cancel",
          QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PictureFitDialog::use);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(saveBmp, &QPushButton::clicked, this, &PictureFitDialog::saveAs);

    // The controls were made without a parent; adding them to the dialog's layout, directly or
    // through the form, makes the dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(m_darkPixels);
    layout->addWidget(m_saved);
    layout->addWidget(buttons);
    // The dialog keeps to the size its layout asks for, so it grows by itself when the line about
    // the saved file gets its text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    offerBmpFiles(m_saveDialog, QStringLiteral("Save as BMP"));
}

void PictureFitDialog::bindEvents() {
    for (QComboBox* box : {m_placement, m_background, m_dithering})
        connect(box, &QComboBox::currentIndexChanged, this, &PictureFitDialog::render);
    connect(m_invert, &QCheckBox::toggled, this, &PictureFitDialog::render);
    // The slider and the number are one setting; setting the same value again emits nothing.
    connect(m_threshold, &QSlider::valueChanged, m_thresholdValue, &QSpinBox::setValue);
    connect(m_thresholdValue, &QSpinBox::valueChanged, m_threshold, &QSlider::setValue);
    // Only the slider leads to render(). Typing 90 in the number box moves the slider to 90, which
    // draws once; the slider's call back to the box finds 90 there already and ends the round.
    connect(m_threshold, &QSlider::valueChanged, this, &PictureFitDialog::render);
    connect(&m_saveDialog, &CommonDialog::Closed, this, &PictureFitDialog::saveChosen);
}

FitOptions PictureFitDialog::options() const {
    // The order is that of the fields of FitOptions, which are filled by position.
    return {Placement(m_placement->currentData().toInt()),
            Background(m_background->currentData().toInt()), m_threshold->value(),
            Dithering(m_dithering->currentData().toInt()), m_invert->isChecked()};
}

// Before the controls are bound: the preview is drawn once, after.
void PictureFitDialog::setOptions(const FitOptions& options) {
    // The value is looked up among the items' data. One that is not there gives index -1, which
    // leaves the box without a choice, and options() would then read 0 for it.
    m_placement->setCurrentIndex(m_placement->findData(int(options.placement)));
    m_background->setCurrentIndex(m_background->findData(int(options.background)));
    m_dithering->setCurrentIndex(m_dithering->findData(int(options.dithering)));
    m_threshold->setValue(options.threshold);
    // The slider does not pass its value on yet, so the number box has to be set as well.
    m_thresholdValue->setValue(options.threshold);
    m_invert->setChecked(options.invert);
}

void PictureFitDialog::render() {
    // Sent at each drawing, so dragging the slider sends it for each value passed; a listener
    // should be quick or put its work off.
    emit optionsChanged(options());
    m_result = m_fitter->fit(options());
    // Scaling by a whole number without smoothing turns each display pixel into a sharp 3 by 3
    // block, so the dither pattern looks as it will on the device.
    m_preview->setPixmap(QPixmap::fromImage(
        m_result.image().scaled(bitmapWidth * previewScale, bitmapHeight * previewScale)));
    // The time counts dark pixels alone, each taken to need as many bytes as the command for pixel
    // (0, 0). If a command took 0.01 s on the line, 500 dark pixels would be told as 5.0 s.
    const int dark = m_result.darkCount();
    m_darkPixels->setText(QStringLiteral("%1 dark pixels: about %2 s to send at %3 baud")
                              .arg(dark)
                              .arg(dark * secondsPerDarkPixel, 0, 'f', 1)
                              .arg(deviceLink.line.baudRate));
    // A screen reader can't tell what the picture looks like, so the preview carries the count and
    // the time as its description.
    m_preview->setAccessibleDescription(m_darkPixels->text());
}

void PictureFitDialog::use() {
    // Emitted before the dialog closes, while m_result surely exists. The reference is to the
    // dialog's own member, so a receiver that keeps the picture must copy it.
    emit used(m_result);
    accept();
}

void PictureFitDialog::saveAs() {
    // For "cat.old.png" the name offered is "cat.old-128x64.bmp": just the last suffix is dropped.
    // The answer comes later, through Closed, to saveChosen().
    const QFileInfo source(m_fileName);
    // Beside the picture, under a name that cannot be the picture's own.
    m_saveDialog.ShowSave(
        source.dir().filePath(source.completeBaseName() + QStringLiteral("-128x64.bmp")));
}

// Replacing a file was asked by the dialog.
void PictureFitDialog::saveChosen() {
    // An empty name means that no file was chosen, and nothing is written.
    if (const QString fileName = m_saveDialog.FileName(); !fileName.isEmpty())
        save(fileName);
}

void PictureFitDialog::save(const QString& fileName) {
    // What is saved is what the preview shows now.
    if (const auto written = writeWholeFile(fileName, m_result.bmpFile()); !written.ok()) {
        // The note of an earlier save goes, or it would stand beside the failure and seem to be
        // about this file.
        m_saved->clear();
        showUserMessage(m_message, this, written.failure());
        return;
    }
    m_saved->setText(QStringLiteral("Saved as %1.").arg(fileName));
}
