#pragma once

#include "FileDialogInput.h"

#include "app/BitmapLoader.h"
#include "app/CommonDialog.h"

#include <QByteArray>
#include <QFileDialog>
#include <QSignalSpy>
#include <QWidget>

// The loader with its file dialog, as the window wires them but without the
// window, and what it reported: pictures loaded, pictures handed on to be
// fitted and files refused.
struct LoaderRig {
    QWidget window;
    CommonDialog dialog{&window};
    BitmapLoader loader{dialog};
    QSignalSpy loaded{&loader, &BitmapLoader::loaded};
    QSignalSpy toFit{&loader, &BitmapLoader::otherPicture};
    QSignalSpy refused{&loader, &BitmapLoader::refused};

    [[nodiscard]] QFileDialog* fileDialog() const {
        return window.findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
    }

    // The bitmap text of the latest picture loaded; empty while none was.
    [[nodiscard]] QByteArray bitmapText() const {
        return loaded.isEmpty() ? QByteArray() : loaded.last().at(0).toByteArray();
    }
    [[nodiscard]] QString refusal() const {
        return refused.isEmpty() ? QString() : refused.last().at(0).toString();
    }

    // IMAGE clicked, then the name typed and Open pressed.
    void load(const QString& name) {
        loader.start();
        typeFileName(*fileDialog(), name);
        pressOpen(*fileDialog());
    }

    // IMAGE clicked, then a dialog hands `path` back as chosen.
    void handBack(const QString& path) {
        loader.start();
        ::handBack(*fileDialog(), path);
    }
};
