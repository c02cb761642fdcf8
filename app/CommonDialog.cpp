#include "app/CommonDialog.h"
#include "app/UserSettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>

namespace {

// The folder of the file chosen last in any of the window's file dialogs.
const QString lastFolderKey = QStringLiteral("files/lastFolder");

const QString bmpFilesFilter = QStringLiteral("BitMaP File|*.bmp");

// "BitMaP File|*.bmp" as Qt writes it: {"BitMaP File (*.bmp)"}.
[[nodiscard]] QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return filters;
}

} // namespace

CommonDialog::CommonDialog(QWidget* window, const QString& name)
    : m_dialog(std::make_unique<QFileDialog>(window)) {
    m_dialog->setObjectName(name);
    // A name that does not exist is handed back like any other, so that the loader
    // reports it; and a name that does is asked about here: the dialog would ask
    // either in a nested event loop of its own.
    m_dialog->setFileMode(QFileDialog::AnyFile);
    m_dialog->setOption(QFileDialog::DontConfirmOverwrite);
    connect(m_dialog.get(), &QDialog::finished, this, &CommonDialog::onFinished);
}

CommonDialog::~CommonDialog() = default;

void CommonDialog::ShowOpen() {
    configure(QFileDialog::AcceptOpen);
    m_dialog->open();
}

void CommonDialog::ShowSave(const QString& suggestedName) {
    configure(QFileDialog::AcceptSave);
    m_dialog->selectFile(suggestedName);
    m_dialog->open();
}

void CommonDialog::configure(QFileDialog::AcceptMode mode) {
    // A folder that has gone since leaves the dialog where it was.
    if (const QString folder = userSettings().value(lastFolderKey).toString();
        !folder.isEmpty() && QFileInfo(folder).isDir())
        m_dialog->setDirectory(folder);
    m_dialog->setAcceptMode(mode);
    m_dialog->setDefaultSuffix(m_defaultExt);
    m_dialog->setNameFilters(qtNameFilters(m_filter));
    m_dialog->setWindowTitle(m_dialogTitle);
}

void CommonDialog::onFinished(int result) {
    // The name box's list of completions outlives the dialog when Enter is pressed
    // while it shows, and would take the window's next click for itself.
    for (QCompleter* completer : m_dialog->findChildren<QCompleter*>())
        completer->popup()->hide();
    const QStringList chosen = m_dialog->selectedFiles();
    m_fileName = result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString();
    if (!m_fileName.isEmpty())
        userSettings().setValue(lastFolderKey, QFileInfo(m_fileName).absolutePath());
    if (m_dialog->acceptMode() == QFileDialog::AcceptSave && !m_fileName.isEmpty()
        && QFileInfo::exists(m_fileName)) {
        askToReplace();
        return;
    }
    emit Closed();
}

void CommonDialog::askToReplace() {
    auto* question = new QMessageBox(QMessageBox::Question, m_dialogTitle,
                                     QStringLiteral("%1 exists. Replace it?").arg(m_fileName),
                                     QMessageBox::Yes | QMessageBox::No, m_dialog->parentWidget());
    question->setObjectName(QStringLiteral("ReplaceQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setDefaultButton(QMessageBox::No);
    connect(question, &QMessageBox::finished, this, [this](int answer) {
        if (answer != QMessageBox::Yes)
            m_fileName.clear();
        emit Closed();
    });
    question->open();
}

void offerBmpFiles(CommonDialog& dialog, const QString& title) {
    dialog.setDefaultExt(QStringLiteral("bmp"));
    dialog.setFilter(bmpFilesFilter);
    dialog.setDialogTitle(title);
}

void offerBmpAndPictureFiles(CommonDialog& dialog, const QString& title) {
    offerBmpFiles(dialog, title);
    dialog.setFilter(bmpFilesFilter + u'|' + pictureFilesFilter());
}

QString pictureFilesFilter() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.%1").arg(QString::fromLatin1(suffix)));
    return QStringLiteral("Pictures|%1").arg(patterns.join(u' '));
}
