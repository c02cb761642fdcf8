#pragma once

#include <QString>

#include <memory>

// A simulated device announced in the virtual port folder: a symbolic link,
// named as the user likes, to the pty's slave. The link goes with this object,
// unless something else has taken its name meanwhile.
class PortLink final {
public:
    // The link, or null with the reason in `error`. A link of that name that
    // points nowhere is left over from an earlier run and is replaced; any
    // other file of that name is kept and refused.
    [[nodiscard]] static std::unique_ptr<PortLink>
    create(const QString& folder, const QString& name, const QString& target, QString& error);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    [[nodiscard]] QString path() const { return m_path; }

    // A name is one file name: not empty, no "/", not "." or "..".
    [[nodiscard]] static bool isValidName(const QString& name);

private:
    PortLink(QString path, QString target);

    QString m_path;
    QString m_target;
};
