#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class CommonDialog;

// The IMAGE button's work: asks for a BMP file and reads it. A file with the
// one layout taken comes back as its bitmap text; any other is refused, with
// the reason in words. It touches no control of the window.
class BitmapLoader final : public QObject {
    Q_OBJECT
public:
    explicit BitmapLoader(CommonDialog& dialog, QObject* parent = nullptr);

    // Opens the dialog and returns; the load runs when the user has chosen.
    void start();

signals:
    void loaded(const QByteArray& bitmapText);
    // The file names itself and says why, in the same words each time. A
    // picture of another size, depth or kind, which can be fitted to the
    // display instead, comes as `otherPicture`; it is empty for any other file.
    void refused(const QString& message, const QString& otherPicture);

private:
    void load(const QString& fileName);

    CommonDialog& m_dialog;
};
