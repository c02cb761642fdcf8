#pragma once

class ConsoleView;
class QWidget;

// Find (Ctrl+F) and Save (Ctrl+S) pressed in `from` act on the console, as
// they do in the console itself: the command entry, where the keys are while
// connected, needs them most.
void addConsoleShortcuts(QWidget& from, ConsoleView& console);
