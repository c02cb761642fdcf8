#pragma once

#include "image/BitmapLoader.h"
#include "image/CommonDialog.h"

#include <QByteArray>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

// The loader with its file dialog, as the window wires them, and what it
// reported: pictures loaded and files refused.
struct LoaderRig {
    QWidget window;
    CommonDialog dialog{&window};
    BitmapLoader loader{dialog};
    QSignalSpy loaded{&loader, &BitmapLoader::loaded};
    QSignalSpy refused{&loader, &BitmapLoader::refused};

    [[nodiscard]] QFileDialog* fileDialog() const {
        return window.findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
    }

    // The bitmap text of the latest picture loaded; empty while none was.
    [[nodiscard]] QByteArray bitmapText() const {
        return loaded.isEmpty() ? QByteArray() : loaded.last().at(1).toByteArray();
    }
    [[nodiscard]] QImage preview() const {
        return loaded.isEmpty() ? QImage() : loaded.last().at(0).value<QImage>();
    }
    [[nodiscard]] QString refusal() const {
        return refused.isEmpty() ? QString() : refused.last().at(0).toString();
    }

    // IMAGE clicked, then the name typed and Open pressed. Choosing it first drops
    // what an earlier load left selected; typing it counts even while the entry has
    // the focus, which choosing alone does not change.
    void load(const QString& name) {
        loader.start();
        fileDialog()->selectFile(name);
        fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        QMetaObject::invokeMethod(fileDialog(), "accept");
    }

    // IMAGE clicked, then a dialog hands `path` back as chosen, checking nothing
    // (Qt's own dialog opens a folder instead of handing it back).
    void handBack(const QString& path) {
        loader.start();
        fileDialog()->selectFile(path);
        static_cast<QDialog*>(fileDialog())->done(QDialog::Accepted);
    }
};
