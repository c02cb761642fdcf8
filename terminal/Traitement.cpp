#include "terminal/Traitement.h"

#include "terminal/Protocol.h"

std::optional<QByteArrayView> receivedLine(QByteArrayView chunk) {
    if (chunk.isEmpty() || chunk == QByteArrayView("\0", 1))
        return std::nullopt;
    return chunk.chopped(1);
}

ConsoleUpdate Traitement(QByteArray& Tampon) {
    if (!receivedLine(Tampon))
        return {};
    Tampon.chop(1);
    if (Tampon == screenClear)
        return {ConsoleUpdate::Kind::Clear, {}};
    return {ConsoleUpdate::Kind::Append, Tampon};
}
