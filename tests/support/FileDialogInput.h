#pragma once

#include <QString>

class QFileDialog;

// The file dialog answered as a user answers it. Choosing the name first drops
// what an earlier choice left selected; typing it counts even while the name
// box has the focus, which choosing alone does not change.
void typeFileName(QFileDialog& dialog, const QString& path);
void pressOpen(QFileDialog& dialog);
// `path` handed back as chosen, checking nothing (Qt's own dialog opens a
// folder instead of handing it back).
void handBack(QFileDialog& dialog, const QString& path);
