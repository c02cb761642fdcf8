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

// A link whose run has ended: it points nowhere, or at the pty just made for
// this run, since the system hands a pty's number out again once its owner is gone.
bool isLeftOver(const QString& path, const QString& target) {
    const QFileInfo info(path);
    return info.isSymLink() && (!info.exists() || info.symLinkTarget() == target);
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
    if (failure == EEXIST && isLeftOver(path, target) && QFile::remove(path))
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
