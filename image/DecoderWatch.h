#pragma once

#include <QIODevice>
#include <QStringList>

// What a decoder did while Qt read a picture through it on this thread: whether
// it asked for bytes when the file had none left, and the warnings Qt's picture
// readers logged meanwhile, which are kept here instead of going to the log.
// A JPEG that ends early is read whole, grey where its data is missing, and
// only a warning tells; a PNG fails, and only the ask past the end tells why.
class DecoderWatch final : public QIODevice {
public:
    explicit DecoderWatch(QIODevice& file);
    ~DecoderWatch() override;
    DecoderWatch(const DecoderWatch&) = delete;
    DecoderWatch& operator=(const DecoderWatch&) = delete;

    [[nodiscard]] bool askedPastEnd() const { return m_askedPastEnd; }
    [[nodiscard]] const QStringList& warnings() const { return m_warnings; }

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice& m_file;
    bool m_askedPastEnd = false;
    QStringList m_warnings;
    QStringList* m_outerWarnings = nullptr;
};
