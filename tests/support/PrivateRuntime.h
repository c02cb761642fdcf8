#pragma once

#include <QString>
#include <QTemporaryDir>

// A runtime folder of this run's own, closed to others, made this process's
// XDG_RUNTIME_DIR: the simulators started now announce their ports there, and
// the window finds them there. The run's other files may go there too.
class PrivateRuntime final {
public:
    PrivateRuntime();
    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] QString path() const { return m_folder.path(); }
    [[nodiscard]] QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};
