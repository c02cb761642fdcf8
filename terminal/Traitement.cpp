#include "terminal/Traitement.h"

#include "terminal/LineStore.h"
#include "terminal/Protocol.h"

namespace {
bool isScreenClear(const DeviceLine& line) {
    return line.kind == DeviceLine::Kind::Line && line.ended()
           && line.before + line.bytes.size() == screenClear.size()
           && line.earlier + line.bytes == screenClear;
}
} // namespace

bool Traitement(LineStore& Console, const DeviceLine& Tampon) {
    if (isScreenClear(Tampon)) {
        Console.clear();
        return true;
    }
    if (Tampon.kind == DeviceLine::Kind::MoreEnd)
        Console.receiveMoreEnd(Tampon.end);
    else
        Console.receive(Tampon.bytes, Tampon.end);
    return false;
}
