#include "terminal/ConsoleLines.h"

#include "terminal/Characters.h"

#include <cstring>

LineBreak firstLineBreak(QByteArrayView bytes) {
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char byte = begin[i];
        if (byte == '\n')
            return {LineBreak::Kind::Found, i, 1};
        if (byte != '\r')
            continue;
        const qsizetype left = size - i;
        if (left >= 2 && begin[i + 1] == '\n')
            return {LineBreak::Kind::Found, i, 2};
        if (left >= 3 && begin[i + 1] == '\r' && begin[i + 2] == '\n')
            return {LineBreak::Kind::Found, i, 3};
        if (left == 1 || (left == 2 && begin[i + 1] == '\r'))
            return {LineBreak::Kind::Undecided, i, left};
        return {LineBreak::Kind::Found, i, 1};
    }
    return {LineBreak::Kind::None, size, 0};
}

qsizetype columnsAfter(qsizetype column, QByteArrayView content) {
    if (!std::memchr(content.data(), '\t', size_t(content.size())))
        return column + content.size();
    for (const char byte : content)
        column = byte == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
    return column;
}

QString shownCells(QByteArrayView content) {
    QString cells;
    cells.reserve(columnsAfter(0, content));
    for (const char byte : content) {
        if (byte == '\t')
            cells.append(QString(tabWidth - cells.size() % tabWidth, u' '));
        else
            cells.append(shownCharacter(uchar(byte)));
    }
    return cells;
}
