#pragma once

#include <QMimeData>
#include <QString>

#include <memory>

class QWidget;

// A file manager's drag of one file: its URL, and its path as text.
[[nodiscard]] std::unique_ptr<QMimeData> fileDrag(const QString& path);
// `data` dragged onto `target` and dropped there; whether it took the drag,
// and then the drop.
bool drop(QWidget* target, const QMimeData& data);
