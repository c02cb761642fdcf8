/*
 * Looks an id up in the system's user or group database and falls back to the decimal number when
 * no entry is found.
 */
#include "serial/SystemNames.h"

#include <grp.h>
#include <pwd.h>

QString userName(uid_t uid) {
    const passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const group* found = ::getgrgid(gid);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}
