#pragma once

#include <QByteArray>
#include <QList>

// Cuts what standard input gives into command lines: LF, CR LF and a lone CR
// each end one, so that no line break goes out inside a command, and an empty
// line sends nothing, as an empty command entry sends nothing. Bytes pass
// unchanged.
class InputLines final {
public:
    // The lines that `bytes` completes.
    [[nodiscard]] QList<QByteArray> take(QByteArrayView bytes);
    // At the end of the input: the last line, when it had no line end.
    [[nodiscard]] QList<QByteArray> end();

private:
    QByteArray m_pending;
};
