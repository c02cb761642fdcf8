#pragma once

#include <QtGlobal>

class ConsoleView;

// What a screen reader sees of the console: an editable multi-line text whose
// text interface answers for any range, any line and the caret, without ever
// building the whole scrollback for it.

// Makes Qt use the console's own accessible interface; safe to call again.
void installConsoleAccessibility();

// Tells the readers what one catching up of the view changed: `dropped`
// characters gone from the front, then `added` characters after the `kept`
// ones (fewer when negative: taken back at the end). Each by its place and
// length alone, whatever it holds: a reader asks for the text it reads.
void reportTextChange(ConsoleView& view, qint64 dropped, qint64 kept, qint64 added);
// Tells the readers that the whole text changed its form: the `before`
// characters shown until now are what it shows now.
void reportTextReplaced(ConsoleView& view, qint64 before);
void reportSelection(ConsoleView& view);
