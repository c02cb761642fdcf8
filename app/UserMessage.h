#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

// A failure the user must know about, in a box modal to `parent` that opens and
// returns, with what the system said as its detail; while `box` still shows,
// it takes the newer text instead.
void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail = {});
