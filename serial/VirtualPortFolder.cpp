/*
 * Finds the per-user ports folder and judges whether it belongs to this user alone. Looking and
 * creating share one test of a path, which tells a missing folder, an unsuitable one and a private
 * one apart. Looking changes nothing on disk, while creating makes the base folder first, then the
 * ports folder inside it, and puts both to that test. No state is kept between calls: the
 * environment and the file system are read anew.
 */
#include "serial/VirtualPortFolder.h"

#include "serial/SystemNames.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString baseFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/glcdterm");
    return QStringLiteral("/tmp/glcdterm-%1").arg(::getuid());
}

// Why another user could announce a device of their choosing in `path`:
// empty when it is a folder of this user's closed to everyone else; nothing
// when there is nothing at `path`.
std::optional<QString> distrust(const QString& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at `path` fails the folder test below even
    // when it leads to a private folder.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to %2, not to you").arg(path, userName(st.st_uid));
    // 077 keeps the group's and the others' bits: 0750 leaves 050 and is refused, 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2, not 0700)")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

// A missing folder gives nullopt, which differs from an empty string, so it does not count as
// private.
bool isPrivateDirectory(const QString& path) { return distrust(path) == QString(); }

// The result of mkdir is ignored because the folder may already exist; the test afterwards decides
// either way.
bool makePrivateDirectory(const QString& path) {
    ::mkdir(path.toLocal8Bit().constData(), 0700);
    return isPrivateDirectory(path);
}

} // namespace

QString virtualPortFolderPath() { return baseFolder() + QStringLiteral("/ports"); }

QString virtualPortOwnerFile(const QString& folder, const QString& linkName) {
    return folder + QStringLiteral("/.") + linkName + QStringLiteral(".owner");
}

VirtualPortFolderCheck checkVirtualPortFolder() {
    const QString folder = virtualPortFolderPath();
    // Without a ports folder the answer is an empty path, whatever the state of the base folder.
    const auto ports = distrust(folder);
    if (!ports)
        return QString();
    // The base folder comes first, so its reason is the one reported when both fail.
    for (const auto& why : {distrust(baseFolder()), ports}) {
        if (why && !why->isEmpty())
            return Failed{
                QStringLiteral("The ports folder %1 is passed over: %2.").arg(folder, *why)};
    }
    return folder;
}

std::optional<QString> createVirtualPortFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // mkdir makes one level only, so nothing can be created under a runtime folder that does not
    // exist.
    if (!runtime.isEmpty() && !QDir(runtime).exists())
        return std::nullopt;
    if (makePrivateDirectory(baseFolder()) && makePrivateDirectory(virtualPortFolderPath()))
        return virtualPortFolderPath();
    return std::nullopt;
}
