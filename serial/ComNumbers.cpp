#include "serial/ComNumbers.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace {

// Devices first seen in the same run are numbered on-board UARTs first, then
// USB adapters, then modems, each by index, so that a machine that starts with
// the same devices always gets the same numbers.
auto firstSeenOrder(const SerialDevice& device) {
    constexpr std::array<QLatin1StringView, 3> families{
        QLatin1StringView("ttyS"), QLatin1StringView("ttyUSB"), QLatin1StringView("ttyACM")};
    const QString name = QFileInfo(device.path).fileName();
    for (qsizetype family = 0; family < qsizetype(families.size()); ++family) {
        if (!name.startsWith(families[family]))
            continue;
        const QStringView digits = QStringView(name).sliced(families[family].size());
        bool ok = false;
        const qulonglong index = digits.toULongLong(&ok);
        if (ok)
            return std::tuple(family, index, name);
    }
    return std::tuple(qsizetype(families.size()), qulonglong(0), name);
}

} // namespace

QList<qint16> ComNumbers::update(const QList<SerialDevice>& present) {
    for (auto& slot : m_slots) {
        if (slot)
            slot->present = false;
    }
    QList<SerialDevice> unseen;
    for (const SerialDevice& device : present) {
        if (auto* slot = slotOf(device.identity()))
            *slot = Slot{device, true};
        else
            unseen.append(device);
    }
    std::ranges::sort(unseen, {}, firstSeenOrder);
    QList<qint16> numbered;
    for (const SerialDevice& device : unseen) {
        auto* slot = freeSlot();
        if (!slot)
            break;
        *slot = Slot{device, true};
        numbered.append(qint16(firstPort + (slot - m_slots.data())));
    }
    return numbered;
}

bool ComNumbers::isPresent(qint16 port) const {
    const auto* slot = slotOf(port);
    return slot && *slot && (*slot)->present;
}

std::optional<SerialDevice> ComNumbers::device(qint16 port) const {
    const auto* slot = slotOf(port);
    if (!slot || !*slot)
        return std::nullopt;
    return (*slot)->device;
}

const std::optional<ComNumbers::Slot>* ComNumbers::slotOf(qint16 port) const {
    if (port < firstPort || port > lastPort)
        return nullptr;
    return &m_slots[size_t(port - firstPort)];
}

std::optional<ComNumbers::Slot>* ComNumbers::slotOf(const QString& identity) {
    const auto found = std::ranges::find_if(
        m_slots, [&](const auto& slot) { return slot && slot->device.identity() == identity; });
    return found == m_slots.end() ? nullptr : &*found;
}

std::optional<ComNumbers::Slot>* ComNumbers::freeSlot() {
    const auto found = std::ranges::find_if(m_slots, [](const auto& slot) { return !slot; });
    return found == m_slots.end() ? nullptr : &*found;
}
