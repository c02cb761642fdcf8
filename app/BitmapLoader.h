#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class CommonDialog;

// The IMAGE button's work: asks for a BMP file, or any picture, and reads it. A
// file with the one layout taken comes back as its bitmap text; a picture of
// another size, depth or kind is handed on to be fitted to the display; any
// other file is refused, with the reason in words. It touches no control of
// the window.
class BitmapLoader final : public QObject {
    Q_OBJECT
public:
    explicit BitmapLoader(CommonDialog& dialog, QObject* parent = nullptr);

    // Opens the dialog and returns; the load runs when the user has chosen.
    void start();

signals:
    void loaded(const QByteArray& bitmapText);
    // A picture that is not the BMP taken, for the fit dialog.
    void otherPicture(const QString& fileName);
    // The file names itself and says why, in the same words each time.
    void refused(const QString& message);

private:
    void load(const QString& fileName);

    CommonDialog& m_dialog;
};
