#pragma once

#include "base/Result.h"

#include <QString>

#include <memory>

// A simulated device announced in the virtual port folder: a symbolic link,
// named as the user likes, to the pty's slave. The link goes with this object,
// unless something else has taken its name meanwhile; so does its owner file.
class PortLink final {
public:
    // The link, or why there is none. While the run goes on it holds
    // a lock on a hidden owner file beside the link, which also records where its
    // link points. A link of that name whose run has ended (it points nowhere,
    // or where the ended run's owner file says, or to a pty given out after the
    // link: VirtualPortLink::Stale) is replaced; a simulator running under that
    // name, or any other file of that name, is refused.
    static Result<std::unique_ptr<PortLink>> create(const QString& folder, const QString& name,
                                                    const QString& target);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    [[nodiscard]] QString path() const { return m_path; }

    // A name is one file name: not empty, no "/", not "." or "..".
    [[nodiscard]] static bool isValidName(const QString& name);

private:
    PortLink(QString path, QString target, QByteArray ownerPath, int ownerFd);

    QString m_path;
    QString m_target;
    QByteArray m_ownerPath;
    int m_ownerFd = -1;
};
