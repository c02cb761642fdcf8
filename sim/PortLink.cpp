#include "sim/PortLink.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// 0, or the errno of the failure.
int makeLink(const QString& target, const QString& path) {
    const bool made =
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    return made ? 0 : errno;
}

bool isDanglingLink(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && !info.exists();
}

} // namespace

bool PortLink::isValidName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::unique_ptr<PortLink> PortLink::create(const QString& folder, const QString& name,
                                           const QString& target, QString& error) {
    if (!isValidName(name)) {
        error = QStringLiteral("\"%1\" cannot name a port: it must be one file name").arg(name);
        return nullptr;
    }
    const QString path = folder + QLatin1Char('/') + name;
    int failure = makeLink(target, path);
    if (failure == EEXIST && isDanglingLink(path) && QFile::remove(path))
        failure = makeLink(target, path);
    if (failure != 0) {
        error = failure == EEXIST
                    ? QStringLiteral("%1 already exists: another device has that name").arg(path)
                    : QStringLiteral("cannot create %1: %2")
                          .arg(path, QString::fromLocal8Bit(strerror(failure)));
        return nullptr;
    }
    return std::unique_ptr<PortLink>(new PortLink(path, target));
}

PortLink::PortLink(QString path, QString target)
    : m_path(std::move(path))
    , m_target(std::move(target)) {}

PortLink::~PortLink() {
    if (QFile::symLinkTarget(m_path) == m_target)
        QFile::remove(m_path);
}
