#pragma once

#include "app/Main.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <memory>

// The window in this process as a user works it: controls found by their
// object names, clicked and typed into as the user would, with no way in that
// the user lacks. (XDriver works the real program's window under X; LoaderRig
// the loader and its dialog without a window.)
class WindowDriver final {
public:
    // On the machine's own port detection.
    WindowDriver();
    explicit WindowDriver(std::unique_ptr<DeviceLister> devices);
    // Started as the program starts it with a command line: on the probe the
    // command line was read with, and with its choice.
    WindowDriver(DetectCom detectCom, const StartChoice& choice);

    // Waits until the window is shown on the screen (offscreen when the platform is).
    [[nodiscard]] bool waitExposed();

    [[nodiscard]] Main& window() { return *m_main; }
    [[nodiscard]] QAction* action(QStringView name) const;
    [[nodiscard]] QWidget* widget(QStringView name) const;
    [[nodiscard]] QPushButton& button(QStringView name) const;
    [[nodiscard]] PortCom& port() const;
    [[nodiscard]] ConsoleView& console() const;
    // The message shown to the user; null while none is shown.
    [[nodiscard]] QMessageBox* message() const;
    [[nodiscard]] bool connected() const;
    // The preview as the user sees it, in RGB32; null while it shows nothing.
    [[nodiscard]] QImage preview() const;
    // The shown Port entries whose device is there now, as their tooltips say.
    [[nodiscard]] QList<int> presentEntries() const;

    // The number of the Port entry whose tooltip names `devicePath`, as the user
    // finds it by hovering; 0 while no shown entry names it.
    [[nodiscard]] int entryFor(const QString& devicePath) const;
    void detect();
    void choose(int port);
    // Menu, Connect (or Disconnect).
    void clickConnect();
    // Detect, COM1, Connect: on a machine with one serial device. True when the
    // link is open.
    [[nodiscard]] bool connectToOnlyPort();
    // Picks the Port entry of the simulated device at `linkPath` once detection
    // lists it present, pressing Detect as a user would, since detection stops
    // once a port has been picked; then connects. True when the link is open.
    [[nodiscard]] bool connectTo(const QString& linkPath,
                                 std::chrono::milliseconds within = std::chrono::seconds(5));
    void typeLine(const QString& text);
    void click(QStringView button);
    // IMAGE, the name typed in the dialog, Open.
    void loadPicture(const QString& path);
    // IMAGE, then a dialog that hands `path` back as chosen, whatever it is.
    void handBackPicture(const QString& path);
    // The console's menu, as a right click opens it; the caller closes it.
    [[nodiscard]] QMenu* consoleMenu() const;
    // "Log to File…" from the console's menu, then `path` typed in its dialog, Save.
    void startLog(const QString& path);
    // "Send File…" from the console's menu, then `path` typed in its dialog, Open.
    void sendFile(const QString& path);
    // The entry named `name` of the console's menu, chosen as the user chooses it.
    void chooseInConsoleMenu(const QString& name);
    // Opens the dialog with `path` chosen and leaves it open.
    void choosePicture(const QString& path);
    // Open, pressed in the dialog that choosePicture left open.
    void pressOpen();

private:
    [[nodiscard]] QFileDialog* fileDialog() const;

    std::unique_ptr<Main> m_main;
};

// The window as it is without a port open: Connect offered, the port closed,
// the command entry and the frame disabled. Records a test failure otherwise.
void verifyDisconnected(const WindowDriver& driver);
