#pragma once

#include <QSerialPort>
#include <QString>

// Why a port could not be opened or was lost, in words for the user.
struct PortFailure {
    QString portName;   // "COM3"
    QString devicePath; // "/dev/ttyUSB0", empty when no device is known for the port
    QString reason;

    // Why the port could not be opened.
    [[nodiscard]] QString message() const;
    // The device went away while connected: the same words however it went,
    // which `reason` keeps for a detail.
    [[nodiscard]] QString lostMessage() const;
    // Its first sentence, "COM3 (/dev/ttyUSB0) was disconnected.", for a program without a window.
    [[nodiscard]] QString lostText() const;
};

// The words for a port that another program holds, wherever that shows.
[[nodiscard]] QString portInUseReason();
// The words for a pseudo-terminal still marked exclusive by a program that has
// ended: its device side keeps the tty, and with it the mark, alive.
[[nodiscard]] QString portLeftMarkedReason();

// Why `devicePath`, held exclusively or under the lock, was refused: the
// programs that hold it, named where they can be seen; or, for a pseudo-terminal
// that no program holds, the mark an ended one left.
[[nodiscard]] QString portHeldReason(const QString& devicePath);

// Finds the real reason an open of `devicePath` failed; the serial library
// often reports only "Unknown error", and a refused lock file as a permission
// error. `libraryReason` is its text, used when nothing better can be found.
[[nodiscard]] QString openFailureReason(const QString& devicePath, bool lockRefused,
                                        const QString& libraryReason);

// What was seen of a device lost while the port at `fd` was open, in words, as
// the detail of the loss message. Asked of the descriptor itself before it
// closes: after a read that met the end of a hung-up line, the serial
// library's text holds whatever error an earlier call had left.
[[nodiscard]] QString lostReason(int fd, QSerialPort::SerialPortError error);

// Why bytes given to the port did not all go into its queue: it took `taken`
// of `given`, or refused them (-1) for `libraryReason`.
[[nodiscard]] QString unsentReason(qint64 taken, qint64 given, const QString& libraryReason);
