#pragma once

#include "app/Main.h"

#include <QString>

#include <chrono>

class ConsoleView;
class QPushButton;

// The real window in this process, on the machine's own port detection, shown
// (offscreen when the platform is), driven through its menus and buttons as a
// user would.
class WindowRig final {
public:
    WindowRig();

    [[nodiscard]] bool isExposed() const { return m_exposed; }
    [[nodiscard]] Main& window() { return m_window; }
    [[nodiscard]] ConsoleView& console();
    [[nodiscard]] QPushButton& button(const QString& name);

    // Picks the simulated port announced under `name` from the Port menu, once
    // detection lists it, and connects; true when the link is open.
    [[nodiscard]] bool connectTo(const QString& name,
                                 std::chrono::milliseconds within = std::chrono::seconds(5));
    // Loads the BMP file through IMAGE and the file dialog; true when SEND IMAGE is enabled.
    [[nodiscard]] bool loadPicture(const QString& path);

private:
    Main m_window;
    bool m_exposed = false;
};
