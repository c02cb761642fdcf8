/*
 * Finds the processes that hold a terminal device by comparing device numbers. deviceOf resolves
 * the path to a number, portHolders takes the pids from /proc and portHoldersAmong from its
 * caller, and holdersAmong puts each through holdsAsTerminal, which goes over the process's open
 * descriptors. A process or path that cannot be read counts as no holder, so an empty result does
 * not prove that the device is free.
 */
#include "serial/PortHolders.h"

#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using Folder = std::unique_ptr<DIR, CloseFolder>;

// The kernel's numbers for the terminal sides of pseudo-terminals (eight majors
// of 256), and for the multiplexer whose descriptors are their masters.
constexpr unsigned firstPtySlaveMajor = 136;
constexpr unsigned ptySlaveMajors = 8;
const dev_t ptyMultiplexer = makedev(5, 2);

std::optional<int> ptyIndex(dev_t device) {
    const unsigned major = ::major(device);
    if (major < firstPtySlaveMajor || major >= firstPtySlaveMajor + ptySlaveMajors)
        return std::nullopt;
    // Each major covers 256 ptys: major 137, minor 4 gives 1 * 256 + 4 = 260, the number in
    // /dev/pts/260.
    return int((major - firstPtySlaveMajor) * 256 + ::minor(device));
}

std::optional<dev_t> deviceOf(const QString& devicePath) {
    struct stat target {};
    // stat follows links, so a link and the device it leads to give the same number; st_rdev has
    // meaning only for device files.
    if (::stat(QFile::encodeName(devicePath).constData(), &target) != 0 || !S_ISCHR(target.st_mode))
        return std::nullopt;
    return target.st_rdev;
}

// The pty a master descriptor serves: its fdinfo's "tty-index:" line.
std::optional<int> masterIndex(const QByteArray& process, const char* fd) {
    QFile info(QString::fromLatin1(process + "/fdinfo/" + fd));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    static constexpr QByteArrayView key = "tty-index:";
    // A blank line still holds its newline, so an empty one is the end. A line with "tty-index:",
    // a tab and "3" gives 3.
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine())
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toInt();
    return std::nullopt;
}

// Whether the process holds the device as a terminal would. The device's side
// of a pty, which holds its master, keeps one descriptor of the terminal side
// of its own: only one more is a terminal's, as with both in one process.
bool holdsAsTerminal(qint64 pid, dev_t device) {
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    const Folder fds(::opendir((process + "/fd").constData()));
    if (!fds)
        return false;
    const std::optional<int> index = ptyIndex(device);
    int held = 0;
    bool master = false;
    while (const dirent* entry = ::readdir(fds.get())) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat file {};
        // A descriptor may close between readdir and stat; it is then passed over like a pipe or a
        // socket.
        if (::stat((process + "/fd/" + entry->d_name).constData(), &file) != 0
            || !S_ISCHR(file.st_mode))
            continue;
        if (file.st_rdev == device)
            ++held;
        else if (index && file.st_rdev == ptyMultiplexer
                 && masterIndex(process, entry->d_name) == index)
            master = true;
    }
    // Decided after the loop, as the master may be listed after the terminal side. One descriptor
    // without the master is 1 > 0, a holder; one with it is 1 > 1, none; two with it are 2 > 1, a
    // holder.
    return held > (master ? 1 : 0);
}

std::vector<HoldingProcess> holdersAmong(dev_t device, const std::vector<qint64>& pids) {
    std::vector<HoldingProcess> holders;
    for (const qint64 pid : pids)
        if (holdsAsTerminal(pid, device))
            holders.push_back({pid, processCommand(pid)});
    return holders;
}

} // namespace

std::vector<HoldingProcess> portHolders(const QString& devicePath) {
    const std::optional<dev_t> device = deviceOf(devicePath);
    if (!device)
        return {};
    std::vector<qint64> pids;
    const Folder proc(::opendir("/proc"));
    if (!proc)
        return {};
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        // Only a name that is a number throughout is a process: "1234" passes, "self" gives 0.
        if (pid > 0 && *end == '\0')
            pids.push_back(pid);
    }
    return holdersAmong(*device, pids);
}

std::vector<HoldingProcess> portHoldersAmong(const QString& devicePath,
                                             const std::vector<qint64>& pids) {
    const std::optional<dev_t> device = deviceOf(devicePath);
    if (!device)
        return {};
    return holdersAmong(*device, pids);
}

bool isPseudoTerminal(const QString& devicePath) {
    const std::optional<dev_t> device = deviceOf(devicePath);
    // A path that leads to no device counts as no pseudo-terminal.
    return device && ptyIndex(*device);
}

QString processCommand(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll().trimmed());
}
