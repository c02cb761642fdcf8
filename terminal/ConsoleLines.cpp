#include "terminal/ConsoleLines.h"

#include "terminal/Characters.h"

#include <cstring>

qsizetype columnsAfter(qsizetype column, QByteArrayView content) {
    if (!std::memchr(content.data(), '\t', size_t(content.size())))
        return column + content.size();
    for (const char byte : content)
        column = nextColumn(column, byte);
    return column;
}

QString shownCells(QByteArrayView content) {
    QString cells;
    cells.reserve(columnsAfter(0, content));
    for (const char byte : content) {
        if (byte == '\t')
            cells.append(QString(nextColumn(cells.size(), byte) - cells.size(), u' '));
        else
            cells.append(shownCharacter(uchar(byte)));
    }
    return cells;
}
