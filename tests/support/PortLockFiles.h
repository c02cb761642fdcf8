#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sys/types.h>

// The serial library's lock files that name the program `pid` as their holder.
[[nodiscard]] QStringList lockFilesOf(qint64 pid);

// A program killed with a port open leaves the serial library's lock file
// behind. Its pty's number goes to the next test that asks for one, and a user
// without rights may not remove a file of root's: that stale lock would refuse
// such a test its port. Removes the lock files that name the program `pid`,
// and gives how many there were.
int removeLockFilesOf(qint64 pid);

// A lock file as the serial library writes it for the program `pid`: the pid,
// the program's name, the machine, a line each.
[[nodiscard]] QByteArray serialLibraryLockFile(qint64 pid);

// Lock files as another user's program leaves them: root's for a process
// running as a user without rights, else the user nobody's. Made while this
// process is still root, it keeps a child that stays root to write and remove
// them, since a user without rights can do neither.
class OtherUsersLockFiles final {
public:
    OtherUsersLockFiles();
    ~OtherUsersLockFiles();
    OtherUsersLockFiles(const OtherUsersLockFiles&) = delete;
    OtherUsersLockFiles& operator=(const OtherUsersLockFiles&) = delete;

    // The user whose files they are, for this process as it runs now.
    [[nodiscard]] static uid_t owner();
    // The lock file of `devicePath` with `contents`; false when it could not be written.
    [[nodiscard]] bool write(const QString& devicePath, const QByteArray& contents);
    void remove(const QString& devicePath);

private:
    [[nodiscard]] bool ask(char what, const QString& path, const QByteArray& contents);

    int m_socket = -1;
    pid_t m_child = -1;
};
