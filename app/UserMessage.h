#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

// A failure the user must know about, in a box modal to `parent` that opens and
// returns, with what the system said as its detail; while `box` still shows,
// it takes the newer text instead.
void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail = {});

// Adds a failure to those that `box`, still showing, tells: each on a line of
// its own, and its detail below the earlier ones.
void addToUserMessage(QMessageBox& box, const QString& text, const QString& detail = {});
