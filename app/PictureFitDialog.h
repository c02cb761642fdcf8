#pragma once

#include "app/CommonDialog.h"
#include "image/FitOptions.h"
#include "image/MonoPicture.h"
#include "image/PictureFit.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QSlider;
class QSpinBox;

// A picture of any size as the device will show it, 1 bit at three times the
// display's size, following its controls at once. "Use" hands the result on,
// "Save as BMP…" writes it as the BMP that IMAGE loads. It opens with the
// options it is given, and tells each change of them, for the window to keep.
class PictureFitDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int previewScale = 3;

    // Window-modal to `parent`; shown by open().
    PictureFitDialog(const QString& fileName, std::shared_ptr<const PictureFitter> fitter,
                     const FitOptions& options, QWidget* parent);

signals:
    void used(const MonoPicture& picture);
    // The options as the controls now set them.
    void optionsChanged(const FitOptions& options);

private:
    void buildControls();
    void bindEvents();
    [[nodiscard]] FitOptions options() const;
    void setOptions(const FitOptions& options);
    void render();
    void use();
    void saveAs();
    void saveChosen();
    void save(const QString& fileName);

    QString m_fileName;
    std::shared_ptr<const PictureFitter> m_fitter;
    MonoPicture m_result;

    QLabel* m_preview = nullptr;
    QComboBox* m_placement = nullptr;
    QComboBox* m_background = nullptr;
    QSlider* m_threshold = nullptr;
    QSpinBox* m_thresholdValue = nullptr;
    QComboBox* m_dithering = nullptr;
    QCheckBox* m_invert = nullptr;
    QLabel* m_darkPixels = nullptr;
    QLabel* m_saved = nullptr;
    CommonDialog m_saveDialog{this, QStringLiteral("SaveBmpDialog")};
    QPointer<QMessageBox> m_message;
};
