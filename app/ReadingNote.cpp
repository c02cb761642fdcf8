/*
 * A small window that names the picture being read and offers to stop it. It does not touch the
 * read itself: Stop and Escape both end in rejected, which its owner listens for, while over()
 * hides the window without that signal.
 */
#include "app/ReadingNote.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ReadingNote::ReadingNote(QWidget* window)
    : QDialog(window) {
    setObjectName(QStringLiteral("ReadingNote"));
    setWindowTitle(QStringLiteral("Reading a picture"));
    m_text = new QLabel(this);
    auto* busy = new QProgressBar(this);
    busy->setAccessibleName(QStringLiteral("Reading"));
    // No end known: the bar moves to and fro.
    busy->setRange(0, 0);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* stop = buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("Stop"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(busy);
    layout->addWidget(buttons);
}

void ReadingNote::reading(const QString& fileName) {
    m_text->setText(QStringLiteral("Reading %1…").arg(QFileInfo(fileName).fileName()));
    // Shown again for another file, the same window just changes its text.
    show();
}

void ReadingNote::over() { hide(); }
