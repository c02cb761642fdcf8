/*
 * Finds and removes the serial library's lock files by the pid on their first line, and makes such
 * files under another owner. The second job goes through a child forked while the process is root:
 * requests travel over a socket pair, each answered with one byte. The child keeps its rights when
 * the parent gives up its own, and exits once the parent's end closes.
 */
#include "PortLockFiles.h"

#include "serial/PortLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
constexpr size_t largestRequest = 8192;

// A request: what to do, the owner, the path and the contents, each after a NUL.
void serve(int socket) {
    char request[largestRequest];
    for (;;) {
        // The socket keeps packet bounds, so one call takes one whole request; zero means the
        // parent closed its end. One byte is kept back for the NUL below.
        const auto n = ::recv(socket, request, sizeof request - 1, 0);
        if (n <= 0)
            ::_exit(0);
        request[n] = '\0';
        const QByteArrayView message(request, n);
        // With the seven bytes w, 0, NUL, /, a, NUL, x, the path starts at 3 and the contents at
        // 6.
        const qsizetype pathAt = message.indexOf('\0') + 1;
        const qsizetype contentsAt = message.indexOf('\0', pathAt) + 1;
        // Skips the letter in front; the digits end at the NUL.
        const auto owner = uid_t(std::strtoul(request + 1, nullptr, 10));
        const char* path = request + pathAt;
        bool done = false;
        if (request[0] == 'w') {
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const auto size = size_t(n - contentsAt);
            // The file is created as root's and changes owner last; success needs the whole
            // contents written and the owner set.
            done = fd >= 0 && ::write(fd, request + contentsAt, size) == ssize_t(size)
                   && ::fchown(fd, owner, owner) == 0;
            if (fd >= 0)
                ::close(fd);
        } else {
            done = ::unlink(path) == 0;
        }
        const char answer = done ? 1 : 0;
        if (::send(socket, &answer, 1, 0) != 1)
            ::_exit(0);
    }
}

} // namespace

QStringList lockFilesOf(qint64 pid) {
    QStringList held;
    // Where the serial library puts them: the system's lock folder, else the temporary one.
    for (const QString& folder : {QStringLiteral("/var/lock"), QDir::tempPath()}) {
        const QDir locks(folder);
        for (const QString& name : locks.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
            QFile lock(locks.filePath(name));
            // The file's first line is the pid of the program that holds it.
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
                held.append(lock.fileName());
        }
    }
    return held;
}

int removeLockFilesOf(qint64 pid) {
    int removed = 0;
    for (const QString& path : lockFilesOf(pid))
        if (QFile::remove(path))
            ++removed;
    return removed;
}

OtherUsersLockFiles::OtherUsersLockFiles() {
    int ends[2];
    // Without root no child is made and the socket stays at -1, so every later request answers
    // false.
    if (::geteuid() != 0 || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        ::close(ends[0]);
        // Never returns: the child leaves through _exit and so runs none of the parent's
        // destructors.
        serve(ends[1]);
    }
    ::close(ends[1]);
    m_socket = ends[0];
}

// Closing the socket is what ends the child's loop, so it comes before the wait, which would
// otherwise block.
OtherUsersLockFiles::~OtherUsersLockFiles() {
    if (m_child <= 0)
        return;
    ::close(m_socket);
    ::waitpid(m_child, nullptr, 0);
}

// Read anew at each call, so the answer changes from nobody to root once this process drops its
// rights.
uid_t OtherUsersLockFiles::owner() { return ::geteuid() == 0 ? nobody : 0; }

QByteArray serialLibraryLockFile(qint64 pid) {
    // The name the library compares with the running program's, to tell a pid reused.
    const QString program =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    return QByteArray::number(pid) + '\n' + program.toLocal8Bit() + '\n'
           + QSysInfo::machineHostName().toLocal8Bit() + '\n';
}

bool OtherUsersLockFiles::write(const QString& devicePath, const QByteArray& contents) {
    return ask('w', PortLockFile::pathFor(devicePath), contents);
}

void OtherUsersLockFiles::remove(const QString& devicePath) {
    [[maybe_unused]] const bool removed = ask('r', PortLockFile::pathFor(devicePath), {});
}

bool OtherUsersLockFiles::ask(char what, const QString& path, const QByteArray& contents) {
    if (m_socket < 0 || path.isEmpty())
        return false;
    const QByteArray request =
        what + QByteArray::number(owner()) + '\0' + QFile::encodeName(path) + '\0' + contents;
    char answer = 0;
    // Waiting for the answer means the file is already written or removed when this returns true.
    return ::send(m_socket, request.constData(), size_t(request.size()), 0) == request.size()
           && ::recv(m_socket, &answer, 1, 0) == 1 && answer == 1;
}
