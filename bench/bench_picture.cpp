// The picture converter: a 4000x3000 photo to the display with Atkinson
// dithering, and the dialog's answer to a change of an option once the photo
// has been reduced, through the fitter alone and through the dialog's preview;
// and a 108-megapixel JPEG read and reduced as the fit dialog does it, in a
// process of its own, so that its memory is the reading's alone.

#include "support/Figure.h"
#include "support/MadeUpPhoto.h"
#include "support/Usage.h"

#include "app/PictureFitDialog.h"
#include "app/SavedFitOptions.h"
#include "app/UserSettings.h"
#include "image/PictureFile.h"
#include "image/PictureFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// An odd count, so the middle of the sorted times, times[7] of 15, is a true median.
constexpr int conversions = 15;
constexpr double conversionGoalMs = 50;
// About one frame of a 60 Hz screen. Both option-change figures hold their slowest run to it, not
// their median.
constexpr double frameMs = 16;
constexpr double largeGoalMs = 1500;
constexpr double largeGoalMb = 300;
// Goes into the shell command unquoted and is compared with argv[1] in main, so it must stay one
// plain word without spaces or shell characters.
const QString largeRead = QStringLiteral("--read-large");

// Writes to stderr, which popen does not capture: a message from the child reaches the terminal
// and never mixes with the line of figures the parent scans.
int fail(const QString& what) {
    std::fprintf(stderr, "bench_picture: %s\n", qPrintable(what));
    return 2;
}

struct Times {
    double median = 0;
    double worst = 0;
};

// Needs at least one run, since both results index into the list. With an even count the median is
// the upper of the two middle times: 200 runs give times[100], the 101st. The work is handed the
// run's index, from 0.
Times timed(int runs, const std::function<void(int)>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work(i);
        // The clock is read before push_back runs, so growth of the list is not in the time.
        times.push_back(Millis(Clock::now() - start).count());
    }
    std::ranges::sort(times);
    return {times[times.size() / 2], times.back()};
}

// The child's part: what the fit dialog does with a file, then the time it
// took and the most memory the process held, on one line.
int readLarge(const QString& fileName) {
    // Starts after the application object exists: process start-up is left out of the time, though
    // its memory still counts in the peak.
    const auto start = Clock::now();
    const auto picture = readPicture(fileName);
    if (!picture.ok())
        return fail(picture.failure());
    const PictureFitter fitter(picture.value());
    (void)fitter.fit(FitOptions());
    // The parent scans these two fields in this order with "%lf %lld": milliseconds, then bytes.
    // Change both ends together.
    std::printf("%f %lld\n", Millis(Clock::now() - start).count(), peakResidentBytes());
    return 0;
}

// A camera's photo of 12000x9000 as a JPEG, read and fitted in a child process.
int benchLargePhoto() {
    // Removed with the JPEG on every return from here, so the child must have ended by then;
    // pclose waits for it.
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("large.jpg"));
    // The photo is a temporary, gone at the end of this condition. Making it costs memory in this
    // process only, not in the one that is measured.
    if (!madeUpPhoto(12000, 9000).save(jpeg, "JPEG", 90))
        return fail(QStringLiteral("the large JPEG was not written"));
    // The quotes keep a path with spaces in one argument for the shell. The three-argument arg
    // fills all places in one pass, so a "%2" inside a path is not replaced in turn.
    const QString command = QStringLiteral("'%1' %2 '%3'")
                                .arg(QCoreApplication::applicationFilePath(), largeRead, jpeg);
    // Runs this same executable again; main sees three arguments and goes to readLarge.
    FILE* child = ::popen(QFile::encodeName(command).constData(), "r");
    if (!child)
        return fail(QStringLiteral("the reading process did not start"));
    double ms = 0;
    long long peak = 0;
    // Blocks until the child has printed its line or closed its output. Anything but 2 means a
    // figure is missing.
    const int read = std::fscanf(child, "%lf %lld", &ms, &peak);
    // pclose stands first so that the child is waited for whatever was scanned. Its status is not
    // 0 when readLarge returned through fail.
    if (::pclose(child) != 0 || read != 2)
        return fail(QStringLiteral("the large JPEG was not read"));
    report(QStringLiteral("picture: a 12000x9000 JPEG read and reduced"), ms, QStringLiteral("ms"),
           Goal::AtMost, largeGoalMs,
           QStringLiteral("as the fit dialog opens it: read at its reading size, then the "
                          "three placements"));
    report(QStringLiteral("picture: its process's memory, at most"), double(peak) / mebibyte,
           QStringLiteral("MB"), Goal::AtMost, largeGoalMb,
           QStringLiteral("the peak resident size of the process that read it"));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Tested before the QApplication is made, so the child gets only a QCoreApplication and no
    // window system adds to its memory.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == largeRead) {
        const QCoreApplication app(argc, argv);
        return readLarge(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const QImage picture = madeUpPhoto(4000, 3000);
    FitOptions atkinson;
    atkinson.dithering = Dithering::Atkinson;

    // Each run starts from the full-size picture, unlike the fitter below, which reduces once and
    // then answers many changes.
    const Times conversion = timed(conversions, [&](int) { (void)fitPicture(picture, atkinson); });
    report(QStringLiteral("picture: 4000x3000 to 128x64, Atkinson, median"), conversion.median,
           QStringLiteral("ms"), Goal::AtMost, conversionGoalMs,
           QStringLiteral("%1 runs, the slowest %2 ms; decoding the file not included")
               .arg(conversions)
               .arg(conversion.worst, 0, 'f', 1));

    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    if (!picture.save(jpeg, "JPEG", 90))
        return fail(QStringLiteral("the JPEG was not written"));
    // The lambda cannot return from main, so it leaves its failure here, and the check comes
    // before the figure is reported.
    QString failure;
    const Times decoding = timed(3, [&](int) {
        if (const auto read = readPicture(jpeg); !read.ok())
            failure = read.failure();
    });
    if (!failure.isEmpty())
        return fail(QStringLiteral("the JPEG was not read: ") + failure);
    inform(QStringLiteral("picture: reading a 4000x3000 JPEG, median"), decoding.median,
           QStringLiteral("ms"), QStringLiteral("off the window's thread, before the reduction"));

    const auto start = Clock::now();
    // Built once and shared: the option changes below use it directly, then the dialog takes it
    // too.
    const auto fitter = std::make_shared<const PictureFitter>(picture);
    inform(QStringLiteral("picture: the dialog's reduction, once a picture"),
           Millis(Clock::now() - start).count(), QStringLiteral("ms"),
           QStringLiteral("4000x3000, for all three placements"));

    // 3 placements, 2 backgrounds, 5 ditherings, 3 thresholds and 2 invert states make 180
    // changes. Invert varies fastest, so changes[0] and changes[1] differ only in it. The braces
    // follow the field order of FitOptions, with threshold before dithering, not the order of the
    // loops.
    std::vector<FitOptions> changes;
    for (const Placement placement : {Placement::Fit, Placement::Fill, Placement::Stretch})
        for (const Background background : {Background::White, Background::Black})
            for (const Dithering dithering :
                 {Dithering::None, Dithering::FloydSteinberg, Dithering::Atkinson,
                  Dithering::JarvisJudiceNinke, Dithering::Bayer4x4})
                for (const int threshold : {40, 128, 200})
                    for (const bool invert : {false, true})
                        changes.push_back({placement, background, threshold, dithering, invert});
    const Times change =
        timed(int(changes.size()), [&](int i) { (void)fitter->fit(changes[size_t(i)]); });
    report(QStringLiteral("picture: an option changed, the fitter, worst"), change.worst,
           QStringLiteral("ms"), Goal::AtMost, frameMs,
           QStringLiteral("%1 changes, median %2 ms")
               .arg(changes.size())
               .arg(change.median, 0, 'f', 3));

    // The dialog's own answer: the controls set as a user sets them, the preview drawn.
    // Each change kept in the settings, as the window keeps them.
    auto* dialog = new PictureFitDialog(QStringLiteral("photo.jpg"), fitter, FitOptions(), nullptr);
    // The connection below holds a reference to this, so it must outlive the dialog, which is
    // deleted before main returns.
    QSettings kept = userSettings();
    QObject::connect(dialog, &PictureFitDialog::optionsChanged, dialog,
                     [&kept](const FitOptions& options) { saveFitOptions(kept, options); });
    // Must come before the timing: repaint does nothing on a hidden widget.
    dialog->show();
    // Found by type and object name. The names must match those the dialog gives its controls, as
    // findChild returns null for an unknown one.
    auto* placement = dialog->findChild<QComboBox*>(QStringLiteral("Placement"));
    auto* dithering = dialog->findChild<QComboBox*>(QStringLiteral("Dithering"));
    auto* threshold = dialog->findChild<QSlider*>(QStringLiteral("Threshold"));
    auto* invert = dialog->findChild<QCheckBox*>(QStringLiteral("Invert"));
    // The four controls take turns, so each is changed 50 times in the 200 runs.
    const Times control = timed(200, [&](int i) {
        switch (i % 4) {
        case 0:
            // The remainder takes the last entry back to the first, so the index stays valid.
            dithering->setCurrentIndex((dithering->currentIndex() + 1) % dithering->count());
            break;
        case 1:
            // Stays within 40 to 219. Turns come at i = 1, 5, 9 and so on, giving 47, 75, 103; at
            // i = 29, 203 wraps to 23 and gives 63.
            threshold->setValue(40 + (i * 7) % 180);
            break;
        case 2:
            invert->toggle();
            break;
        default:
            placement->setCurrentIndex((placement->currentIndex() + 1) % placement->count());
        }
        // Paints at once, where update would only queue the painting and leave it out of the time.
        dialog->repaint();
    });
    report(QStringLiteral("picture: an option changed, the dialog, worst"), control.worst,
           QStringLiteral("ms"), Goal::AtMost, frameMs,
           QStringLiteral("200 changes of its controls, each with the preview painted; median "
                          "%1 ms")
               .arg(control.median, 0, 'f', 3));
    // It has no parent to delete it, and it has to go before the settings and the application do.
    delete dialog;
    if (const int failed = benchLargePhoto())
        return failed;
    return benchExitCode();
}
