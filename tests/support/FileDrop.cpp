/*
 * Builds a one-file drag and sends it straight to a widget as events, with no real pointer
 * involved.
 */
#include "FileDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QUrl>
#include <QWidget>

std::unique_ptr<QMimeData> fileDrag(const QString& path) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(path);
    return data;
}

bool drop(QWidget* target, const QMimeData& data) {
    const QPoint place(5, 5);
    QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a target that refuses the enter event gets no drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}
