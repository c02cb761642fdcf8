/*
 * Publishes the temporary folder through XDG_RUNTIME_DIR only once it exists with mode 0700; a
 * failed step leaves isValid() false.
 */
#include "PrivateRuntime.h"

#include <QFile>

PrivateRuntime::PrivateRuntime() {
    m_valid =
        m_folder.isValid()
        && QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner)
        && qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
}
