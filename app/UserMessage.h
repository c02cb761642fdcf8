#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

// A way on from a failure: a button of the message box, and what it does
// once the box has closed.
struct MessageOffer {
    QString caption;
    std::function<void()> act;
};

// A failure the user must know about, in a box modal to `parent` that opens and
// returns, with what the system said as its detail and any offer as a button;
// while `box` still shows, it takes the newer text and offer instead.
void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail = {}, const MessageOffer& offer = {});

// Adds a failure to those that `box`, still showing, tells: each on a line of
// its own, and its detail below the earlier ones.
void addToUserMessage(QMessageBox& box, const QString& text, const QString& detail = {});
