#pragma once

// How a test checks what a screen reader gets: its CMake target is made with
// glcdterm_add_atspi_test and its main is GLCDTERM_ATSPI_TEST_MAIN(tst_X), not
// QTEST_MAIN, so that the window runs on an X server and accessibility bus of its
// own (offscreen has no accessibility bridge). It shows the real window and asks
// askAtspi({.path = {"Port", "COM1"}}) (AtspiQuery.h), then reads .object[u"states"].
// Each ask is a separate process: the window's loop runs on and answers it.

#include "support/PrivateDisplay.h"
#include "support/PrivateRuntime.h"

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <memory>
#include <vector>

// The desktop a screen reader sees, private to this process and ended with it:
// an X server of its own (PrivateDisplay), a session bus, and on it the
// accessibility bus that the toolkit and the probe find there. Made before the
// application, whose platform and buses it sets in the environment.
class AtspiSession final {
public:
    AtspiSession();
    ~AtspiSession();
    AtspiSession(const AtspiSession&) = delete;
    AtspiSession& operator=(const AtspiSession&) = delete;

    // Empty when all is up; otherwise what failed to start.
    [[nodiscard]] QString failure() const { return m_failure; }
    // The XDG_RUNTIME_DIR of every program the session starts, and of theirs.
    [[nodiscard]] QString runtimePath() const { return m_runtime.path(); }

private:
    // Output::Read keeps the process's output for the start to read.
    enum class Output { Read, ToFile };
    QProcess& start(const QString& program, const QStringList& arguments,
                    Output output = Output::Read);
    [[nodiscard]] bool startDisplay();
    [[nodiscard]] bool startSessionBus();
    [[nodiscard]] bool startAccessibilityBus();

    PrivateRuntime m_runtime;
    PrivateDisplay m_display;
    // Ended in the reverse order of their start.
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_failure;
};

#define GLCDTERM_ATSPI_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char* argv[]) {                                                             \
        const AtspiSession session;                                                                \
        if (!session.failure().isEmpty()) {                                                        \
            qCritical("%s", qPrintable(session.failure()));                                        \
            return 1;                                                                              \
        }                                                                                          \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
