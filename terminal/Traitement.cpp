#include "terminal/Traitement.h"

#include "terminal/Protocol.h"

ConsoleUpdate Traitement(QByteArray& Tampon) {
    if (Tampon.isEmpty() || Tampon == QByteArrayView("\0", 1))
        return {};
    Tampon.chop(1);
    if (Tampon == screenClear)
        return {ConsoleUpdate::Kind::Clear, {}};
    return {ConsoleUpdate::Kind::Append, Tampon};
}
