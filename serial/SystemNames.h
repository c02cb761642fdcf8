#pragma once

#include <QString>

#include <sys/types.h>

// A user's or a group's name, for a message; the number where it has none.
[[nodiscard]] QString userName(uid_t uid);
[[nodiscard]] QString groupName(gid_t gid);
