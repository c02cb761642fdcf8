#include "sim/PortLink.h"

#include "serial/VirtualPortFolder.h"
#include "serial/VirtualPortLink.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// 0, or the errno of the failure.
int makeLink(const QString& target, const QString& path) {
    const bool made =
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    return made ? 0 : errno;
}

// A link whose run has ended: it points nowhere, or where that run made it
// point, or to a pty given out after it was made, whatever program made it.
// The system hands a pty's number out again once its owner is gone, so the old
// target may be alive again, held by anyone.
bool isLeftOver(const QString& path, const QString& endedTarget) {
    const QFileInfo info(path);
    return info.isSymLink()
           && (!info.exists() || info.symLinkTarget() == endedTarget
               || virtualPortLink(QFile::encodeName(path)) == VirtualPortLink::Stale);
}

QString readOwnerFile(int fd) {
    char buffer[4096];
    const auto size = ::pread(fd, buffer, sizeof buffer, 0);
    return size > 0 ? QFile::decodeName(QByteArray(buffer, size)) : QString();
}

void writeOwnerFile(int fd, const QString& target) {
    const QByteArray bytes = QFile::encodeName(target);
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) < 0)
        ::ftruncate(fd, 0);
}

} // namespace

bool PortLink::isValidName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

Result<std::unique_ptr<PortLink>> PortLink::create(const QString& folder, const QString& name,
                                                   const QString& target) {
    if (!isValidName(name))
        return Failed{
            QStringLiteral("\"%1\" cannot name a port: it must be one file name").arg(name)};
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray ownerPath = QFile::encodeName(virtualPortOwnerFile(folder, name));
    const int ownerFd =
        ::open(ownerPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (ownerFd < 0 || ::flock(ownerFd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (ownerFd >= 0)
            ::close(ownerFd);
        return Failed{reason == EWOULDBLOCK
                          ? QStringLiteral("a simulator already runs as %1").arg(path)
                          : QStringLiteral("cannot claim %1: %2")
                                .arg(path, QString::fromLocal8Bit(strerror(reason)))};
    }
    int failure = makeLink(target, path);
    if (failure == EEXIST && isLeftOver(path, readOwnerFile(ownerFd)) && QFile::remove(path))
        failure = makeLink(target, path);
    if (failure != 0) {
        ::close(ownerFd);
        return Failed{
            failure == EEXIST
                ? QStringLiteral("%1 already exists: another device has that name").arg(path)
                : QStringLiteral("cannot create %1: %2")
                      .arg(path, QString::fromLocal8Bit(strerror(failure)))};
    }
    writeOwnerFile(ownerFd, target);
    return std::unique_ptr<PortLink>(new PortLink(path, target, ownerPath, ownerFd));
}

PortLink::PortLink(QString path, QString target, QByteArray ownerPath, int ownerFd)
    : m_path(std::move(path))
    , m_target(std::move(target))
    , m_ownerPath(std::move(ownerPath))
    , m_ownerFd(ownerFd) {}

// The owner file goes while its lock is still held, so that no run can be
// using it. A crashed run leaves it behind, and the next run of the name takes it over.
PortLink::~PortLink() {
    if (QFile::symLinkTarget(m_path) == m_target)
        QFile::remove(m_path);
    ::unlink(m_ownerPath.constData());
    ::close(m_ownerFd);
}
