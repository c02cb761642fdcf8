#include "terminal/LineEnds.h"

#include <cstring>

// Two searches of the C library, which go many bytes at a time: a flood
// brings tens of megabytes a second through here.
LineBreak firstLineBreak(QByteArrayView bytes) {
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(size)));
    const qsizetype beforeCr = cr ? cr - begin : size;
    if (const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(beforeCr))))
        return {LineBreak::Kind::Found, lf - begin, 1};
    if (!cr)
        return {LineBreak::Kind::None, size, 0};
    const qsizetype i = beforeCr;
    const qsizetype left = size - i;
    if (left >= 2 && begin[i + 1] == '\n')
        return {LineBreak::Kind::Found, i, 2};
    if (left >= 3 && begin[i + 1] == '\r' && begin[i + 2] == '\n')
        return {LineBreak::Kind::Found, i, 3};
    if (left == 1 || (left == 2 && begin[i + 1] == '\r'))
        return {LineBreak::Kind::Undecided, i, left};
    return {LineBreak::Kind::Found, i, 1};
}
