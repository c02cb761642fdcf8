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
        bool ok = false;
        const qulonglong index = QStringView(name).sliced(families[family].size()).toULongLong(&ok);
        if (ok)
            return std::tuple(family, index, name);
    }
    return std::tuple(qsizetype(families.size()), qulonglong(0), name);
}

// The first slot that holds a device, is not `taken` and satisfies `matches`.
std::optional<size_t> findSlot(const auto& portSlots, const auto& taken, const auto& matches) {
    for (size_t i = 0; i < portSlots.size(); ++i) {
        if (portSlots[i] && !taken[i] && matches(*portSlots[i]))
            return i;
    }
    return std::nullopt;
}

} // namespace

QList<qint16> ComNumbers::update(const QList<SerialDevice>& present) {
    ++m_updates;
    std::array<bool, lastGiven> listed{};
    QList<SerialDevice> unmatched;
    for (const SerialDevice& device : present) {
        const auto index = findSlot(m_slots, listed, [&](const Slot& slot) {
            return slot.device.identity() == device.identity();
        });
        if (!index) {
            unmatched.append(device);
            continue;
        }
        listed[*index] = true;
        m_slots[*index]->device = device;
    }
    // udev makes a by-id link a moment after the device node and removes it a
    // moment before: meanwhile the device is known by its path in the latest run.
    QList<SerialDevice> unseen;
    for (const SerialDevice& device : unmatched) {
        const auto index = findSlot(m_slots, listed, [&](const Slot& slot) {
            return slot.present && slot.device.path == device.path
                   && (slot.device.byIdLink.isEmpty() || device.byIdLink.isEmpty());
        });
        if (!index) {
            unseen.append(device);
            continue;
        }
        listed[*index] = true;
        SerialDevice& known = m_slots[*index]->device;
        known = {device.path, device.byIdLink.isEmpty() ? known.byIdLink : device.byIdLink,
                 device.virtualPort};
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i])
            continue;
        m_slots[i]->present = listed[i];
        if (listed[i])
            m_slots[i]->lastSeen = m_updates;
    }
    std::ranges::sort(unseen, {}, firstSeenOrder);
    QList<qint16> numbered;
    for (const SerialDevice& device : unseen) {
        const auto index = slotForNewDevice();
        if (!index)
            break;
        m_slots[*index] = Slot{device, true, m_updates};
        numbered.append(qint16(firstPort + *index));
    }
    return numbered;
}

std::optional<size_t> ComNumbers::slotForNewDevice() const {
    std::optional<size_t> goneLongest;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i])
            return i;
        if (!m_slots[i]->present
            && (!goneLongest || m_slots[i]->lastSeen < m_slots[*goneLongest]->lastSeen))
            goneLongest = i;
    }
    return goneLongest;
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
    if (port < firstPort || port > lastGiven)
        return nullptr;
    return &m_slots[size_t(port - firstPort)];
}
