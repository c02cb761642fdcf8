#pragma once

#include <QtGlobal>

class ConsoleView;

// What a screen reader sees of the console: an editable multi-line text whose
// text interface answers for any range, any line and the caret, without ever
// building the whole scrollback for it.

// Makes Qt use the console's own accessible interface; safe to call again.
void installConsoleAccessibility();

// From now on the readers hear what each catching up of the view changed in
// the model's text (the lines appended, a clear, the oldest lines gone, a
// backspace), once a frame, by place and length alone; and a new form as the
// whole text replaced.
void followConsoleText(ConsoleView& view);
void reportSelection(ConsoleView& view);
