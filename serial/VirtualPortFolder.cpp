#include "serial/VirtualPortFolder.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString baseFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/glcdterm");
    return QStringLiteral("/tmp/glcdterm-%1").arg(::getuid());
}

// Another user able to write here could announce a device of their choosing.
bool isPrivateDirectory(const QString& path) {
    struct stat st {};
    if (::lstat(path.toLocal8Bit().constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool makePrivateDirectory(const QString& path) {
    ::mkdir(path.toLocal8Bit().constData(), 0700);
    return isPrivateDirectory(path);
}

} // namespace

QString virtualPortFolderPath() { return baseFolder() + QStringLiteral("/ports"); }

QString virtualPortOwnerFile(const QString& folder, const QString& linkName) {
    return folder + QStringLiteral("/.") + linkName + QStringLiteral(".owner");
}

std::optional<QString> trustedVirtualPortFolder() {
    const QString folder = virtualPortFolderPath();
    if (isPrivateDirectory(baseFolder()) && isPrivateDirectory(folder))
        return folder;
    return std::nullopt;
}

std::optional<QString> createVirtualPortFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !QDir(runtime).exists())
        return std::nullopt;
    if (makePrivateDirectory(baseFolder()) && makePrivateDirectory(virtualPortFolderPath()))
        return virtualPortFolderPath();
    return std::nullopt;
}
