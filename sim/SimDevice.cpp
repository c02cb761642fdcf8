/*
 * Gathers bytes into command lines, carries out each at its CR and returns the replies and whether
 * the display changed. The unfinished line and the CR flag are kept between calls, so a command
 * may arrive in pieces of any size. show() draws on the same display but bypasses the commands and
 * their statistics.
 */
#include "sim/SimDevice.h"

#include "image/PixelWalk.h"

#include <utility>

SimDevice::SimDevice()
    : m_display(displayWidth, displayHeight, QImage::Format_Grayscale8) {
    m_display.fill(unlitGray);
}

SimDevice::Reaction SimDevice::receive(QByteArrayView bytes) {
    Reaction reaction;
    m_statistics.bytesRead += bytes.size();
    for (const char byte : bytes) {
        // Remembers the CR across calls: "A\r" followed by "\nB" in the next call still drops the
        // LF. An LF after any other byte joins the line.
        const bool afterCr = std::exchange(m_afterCr, byte == '\r');
        if (byte == '\r') {
            execute(parseCommand(m_line), reaction);
            m_line.clear();
        } else if (byte == '\n' && afterCr) {
            continue;
        } else if (m_line.size() <= maxCommandLength) {
            // One byte past the limit is kept, so that the line is known to be too long.
            m_line.append(byte);
        }
    }
    return reaction;
}

void SimDevice::show(QByteArrayView bitmapText) {
    m_display.fill(unlitGray);
    // Points outside the display are skipped.
    for (const QPoint pixel : pixelsToDraw(bitmapText))
        if (m_display.valid(pixel))
            m_display.scanLine(pixel.y())[pixel.x()] = litGray;
}

bool SimDevice::isLit(int x, int y) const {
    return m_display.valid(x, y) && m_display.constScanLine(y)[x] == litGray;
}

void SimDevice::execute(const DeviceCommand& command, Reaction& reaction) {
    ++m_statistics.commands;
    switch (command.kind) {
    case DeviceCommand::Kind::ImageStart:
        m_display.fill(unlitGray);
        reaction.displayChanged = true;
        break;
    case DeviceCommand::Kind::Pixel:
        // Relies on the command's pixel lying on the display.
        m_display.scanLine(command.pixel.y())[command.pixel.x()] = litGray;
        ++m_statistics.pixelsSet;
        reaction.displayChanged = true;
        break;
    case DeviceCommand::Kind::Ignored:
        ++m_statistics.ignored;
        break;
    // These count only as commands and leave the display as it is.
    case DeviceCommand::Kind::ClearRequest:
    case DeviceCommand::Kind::Unknown:
        break;
    }
    if (QByteArray reply = replyTo(command); !reply.isEmpty())
        reaction.replies.append(std::move(reply));
}
