#include "terminal/Traitement.h"

#include "terminal/LineStore.h"
#include "terminal/Protocol.h"

namespace {
bool isScreenClear(const DeviceLine& line) {
    // A line that short was kept whole in its earlier parts.
    return line.kind == DeviceLine::Kind::Line && line.ended()
           && line.before + line.bytes.size() == screenClear.size()
           && line.earlier.size() == line.before && screenClear.first(line.before) == line.earlier
           && screenClear.sliced(line.before) == line.bytes;
}
} // namespace

bool Traitement(LineStore& Console, const DeviceLine& Tampon, qint64 arrival) {
    if (isScreenClear(Tampon)) {
        Console.clear();
        return true;
    }
    if (Tampon.kind == DeviceLine::Kind::MoreEnd)
        Console.receiveMoreEnd(Tampon.end);
    else
        Console.receive(Tampon.bytes, Tampon.end, arrival);
    return false;
}
