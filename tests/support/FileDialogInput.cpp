/*
 * Answers a QFileDialog from a test. Its accept() and done() are protected, so one is invoked by
 * name, the other through QDialog.
 */
#include "FileDialogInput.h"

#include <QFileDialog>
#include <QLineEdit>

void typeFileName(QFileDialog& dialog, const QString& path) {
    dialog.selectFile(path);
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
}

void pressOpen(QFileDialog& dialog) { QMetaObject::invokeMethod(&dialog, "accept"); }

void handBack(QFileDialog& dialog, const QString& path) {
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
}
