#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

#include <optional>

class QProcess;
#include <utility>

// What to ask the accessibility bus about one object of a running program.
struct AtspiRequest {
    // Accessible names from the program down, each the shallowest of its name
    // below the one before; empty: the program itself. A menu's entries are
    // below its title whether it is open or not; open, they are "showing".
    QStringList path{};
    // The AT-SPI role of the last ("push button", "menu item"); empty: any.
    QString role{};
    // For text: the text between two offsets, and the line at an offset.
    std::optional<std::pair<int, int>> range{};
    std::optional<int> lineAt{};
    // With every object below, nested under "children".
    bool tree = false;
    // How long the probe looks for the object before it gives up.
    int waitSeconds = 10;
    qint64 pid = QCoreApplication::applicationPid();
};

// The object as a screen reader gets it: "name", "description", "role",
// "states" (AT-SPI's names: "enabled", "focused", ...), "childCount",
// "labelledBy" (the names of the labels that name it: a combo box's setting),
// for a control on the screen "extents" ("x", "y", "width", "height": its place
// on the screen), and for text "text" with "characterCount", "caretOffset",
// "range" and "line" ("text", "start", "end": the line that holds the offset,
// without its line end). Or, when there is no such object, an error.
struct AtspiAnswer {
    QJsonObject object;
    QString error;

    [[nodiscard]] QStringList states() const;
    [[nodiscard]] bool hasState(const QString& state) const { return states().contains(state); }
    [[nodiscard]] QStringList labels() const;
    // Where it is on the screen; empty for an object that has no place there.
    [[nodiscard]] QRect extents() const;
};

// Asks a separate process, which reads the bus as a screen reader does, so
// that this process's loop stays free to answer it, and runs the event loop
// until its answer is in. The probe waits for the program to appear on the bus.
[[nodiscard]] AtspiAnswer askAtspi(const AtspiRequest& request);

// Every object at any depth below `object` of a tree answer whose role is one
// of `roles`, in the tree's order.
[[nodiscard]] QList<QJsonObject> controlsBelow(const QJsonObject& object, const QStringList& roles);
// The roles of those of `controls` that a screen reader gets no name for.
[[nodiscard]] QStringList unnamedRoles(const QList<QJsonObject>& controls);

// A screen reader's ear on the bus: from start() until heard(), every event of
// any program whose AT-SPI type begins with `eventType`, as a list of {"type",
// "start", "length", "textLength", "name", "role"}: "type" is AT-SPI's
// ("object:text-changed:delete"), "start" and "length" its two details (for a
// state change, "start" is 1 when the state is set), "name" and "role" those of
// its object.
class AtspiListener final {
public:
    explicit AtspiListener(QLatin1StringView eventType);
    ~AtspiListener();
    AtspiListener(const AtspiListener&) = delete;
    AtspiListener& operator=(const AtspiListener&) = delete;

    // Runs the event loop until the listener is registered; false when it did not start.
    [[nodiscard]] bool start();
    // Runs the event loop until the listener has said what it heard.
    [[nodiscard]] QList<QJsonObject> heard();
    // The listener's process, once started.
    [[nodiscard]] qint64 processId() const;

private:
    QString m_eventType;
    std::unique_ptr<QProcess> m_probe;
};

// The AT-SPI types a reader listens to, for AtspiListener.
inline constexpr QLatin1StringView atspiTextChanges{"object:text-changed"};
inline constexpr QLatin1StringView atspiFocusChanges{"object:state-changed:focused"};
