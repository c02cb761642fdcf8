#pragma once

#include "image/BitmapLoader.h"
#include "image/CommonDialog.h"

#include <QByteArray>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// The window's side of loading a picture: the preview, SEND IMAGE, the bitmap
// text, the file dialog and the loader, wired as the window wires them.
struct LoaderRig {
    QWidget window;
    QLabel Picture1{&window};
    QPushButton SendImg{&window};
    QByteArray ImgTmp;
    CommonDialog dialog{&window};
    BitmapLoader loader{dialog, Picture1, SendImg, ImgTmp};

    LoaderRig() { SendImg.setEnabled(false); }

    [[nodiscard]] QFileDialog* fileDialog() const {
        return window.findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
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
