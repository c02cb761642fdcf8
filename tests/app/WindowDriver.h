#pragma once

#include "app/Main.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

// How many descriptors this process has open on devices, or on `path`. Devices
// only: the toolkit opens files of its own (fonts, icons) whenever it likes.
[[nodiscard]] int openDeviceDescriptors();
[[nodiscard]] int openDescriptors(const QString& path);

// The window as a user works it: controls found by their object names, clicked
// and typed into as the user would, with no way in that the user lacks.
class WindowDriver final {
public:
    explicit WindowDriver(std::unique_ptr<DeviceLister> devices);

    [[nodiscard]] Main& window() { return *m_main; }
    [[nodiscard]] QAction* action(QStringView name) const;
    [[nodiscard]] QWidget* widget(QStringView name) const;
    [[nodiscard]] PortCom& port() const;
    [[nodiscard]] ConsoleView& console() const;
    // The message shown to the user; null while none is shown.
    [[nodiscard]] QMessageBox* message() const;
    [[nodiscard]] bool connected() const;

    // The number of the Port entry whose tooltip names `devicePath`, as the user
    // finds it by hovering; 0 while no shown entry names it.
    [[nodiscard]] int entryFor(const QString& devicePath) const;
    void detect();
    void choose(int port);
    // Menu, Connect (or Disconnect).
    void clickConnect();
    void typeLine(const QString& text);
    void click(QStringView button);
    // IMAGE, the name typed in the dialog, Open.
    void loadPicture(const QString& path);
    // IMAGE, then a dialog that hands `path` back as chosen, whatever it is.
    void handBackPicture(const QString& path);
    // Opens the dialog with `path` chosen and leaves it open.
    void choosePicture(const QString& path);
    // Open, pressed in the dialog that choosePicture left open.
    void pressOpen();

private:
    [[nodiscard]] QFileDialog* fileDialog() const;

    std::unique_ptr<Main> m_main;
};
