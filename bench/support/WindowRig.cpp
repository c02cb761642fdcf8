/*
 * Drives the main window by finding its widgets and actions by object name and triggering them,
 * then judges success by what the window shows: the Connect action's text, or whether the send
 * button is enabled. Waits for a port or a picture go through runUntil, so the window's events are
 * handled meanwhile.
 */
#include "WindowRig.h"

#include "support/RunUntil.h"

#include "serial/SysfsDeviceLister.h"
#include "terminal/ConsoleView.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

WindowRig::WindowRig()
    : m_window(std::make_unique<SysfsDeviceLister>()) {
    m_window.show();
    m_exposed = QTest::qWaitForWindowExposed(&m_window);
}

ConsoleView& WindowRig::console() {
    return *m_window.findChild<ConsoleView*>(QStringLiteral("Console"));
}

QPushButton& WindowRig::button(const QString& name) {
    return *m_window.findChild<QPushButton*>(name);
}

bool WindowRig::connectTo(const QString& name, std::chrono::milliseconds within) {
    auto* port = m_window.findChild<QMenu*>(QStringLiteral("Port"));
    auto* detect = m_window.findChild<QAction*>(QStringLiteral("Detect"));
    auto* connect = m_window.findChild<QAction*>(QStringLiteral("Connect"));
    // The slash and colon bound the name, so that looking for sim1 does not match a tip holding
    // /sim10: instead.
    const QString link = QLatin1Char('/') + name + QLatin1Char(':');
    QAction* entry = nullptr;
    // Detection stops once a port has been picked; Detect looks again, as a user would.
    const auto listed = [&] {
        detect->trigger();
        for (QAction* action : port->actions()) {
            const QString tip = action->toolTip();
            if (action->isVisible() && tip.contains(u"simulated") && tip.contains(link))
                entry = action;
        }
        return entry != nullptr;
    };
    if (!runUntil(listed, within))
        return false;
    // Picked while connected, the port takes the link over.
    const bool wasConnected = connect->text() == u"Disconnect";
    entry->trigger();
    // The action reads Disconnect while a link is open; triggering it after a takeover would close
    // that link.
    if (!wasConnected)
        connect->trigger();
    return connect->text() == u"Disconnect";
}

bool WindowRig::loadPicture(const QString& path) {
    button(QStringLiteral("LoadImage")).click();
    auto* dialog = m_window.findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
    if (!dialog || !dialog->isVisible())
        return false;
    dialog->selectFile(path);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    // accept is protected in QFileDialog, so it is called by name through the meta-object; on the
    // same thread the call runs at once.
    QMetaObject::invokeMethod(dialog, "accept");
    return runUntil([this] { return button(QStringLiteral("SendImg")).isEnabled(); },
                    std::chrono::seconds(5));
}
