#pragma once

#include <QStringList>

class QMenu;

// An open menu walked with Down as a keyboard user walks it, once over each
// entry that can be chosen, while a screen reader listens on the bus.
struct MenuWalk {
    // The captions of the entries walked over, in order, without their '&'.
    QStringList entries;
    // The names of the menu entries the reader was told took the focus, in order;
    // empty with `failure` when the listener did not start.
    QStringList announced;
    QString failure;
};

// Walks `menu`, which is open, then closes it with Escape.
[[nodiscard]] MenuWalk walkWithDown(QMenu& menu);
