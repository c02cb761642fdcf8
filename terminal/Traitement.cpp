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
    return Traitement(Console, std::span(&Tampon, 1), arrival);
}

// The lines between two screen clears go to the store together.
bool Traitement(LineStore& Console, std::span<const DeviceLine> Tampon, qint64 arrival) {
    bool cleared = false;
    size_t from = 0;
    for (size_t i = 0; i < Tampon.size(); ++i) {
        if (!isScreenClear(Tampon[i]))
            continue;
        Console.receive(Tampon.subspan(from, i - from), arrival);
        Console.clear();
        cleared = true;
        from = i + 1;
    }
    Console.receive(Tampon.subspan(from), arrival);
    return cleared;
}
