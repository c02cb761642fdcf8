#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

// What a link in the virtual port folder leads to. A link names a device only
// while the pty it leads to is the one it was made for: the kernel gives a pty
// out again as soon as its program has gone, and then the link leads to
// whoever opened a pty next.
enum class VirtualPortLink : quint8 {
    NoDevice, // no link, or one that leads nowhere, or to anything but a pty slave of this user's
    Live,     // a pty given out before the link was made
    Stale,    // a pty given out after the link was made: someone else's
};

// By the link's own status (lstat) and its target's (stat), `user` the
// owner a live pty has. devpts stamps a pty's ctime when it gives the pty out,
// and writes to it touch only mtime and atime; a program makes its pty first,
// then the link, so the two may share a timestamp.
[[nodiscard]] VirtualPortLink virtualPortLink(const struct stat& link, const struct stat& target,
                                              uid_t user);
// The same for the link at `path`, now.
[[nodiscard]] VirtualPortLink virtualPortLink(const QByteArray& path);
