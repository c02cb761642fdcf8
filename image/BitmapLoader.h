#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class CommonDialog;
class QAbstractButton;
class QLabel;

// The IMAGE button's work: asks for a BMP file, shows it in the preview and
// turns an accepted one into the bitmap text, which enables SEND IMAGE.
class BitmapLoader final : public QObject {
    Q_OBJECT
public:
    BitmapLoader(CommonDialog& dialog, QLabel& picture, QAbstractButton& sendImg,
                 QByteArray& imgTmp, QObject* parent = nullptr);

    // Opens the dialog and returns; the load runs when the user has chosen.
    void start();

signals:
    // The chosen file could not be read: its name and the reason, in words.
    void loadFailed(const QString& message);

private:
    void load(const QString& fileName);
    void fail(const QString& fileName, const QString& reason);

    CommonDialog& m_dialog;
    QLabel& m_picture;
    QAbstractButton& m_sendImg;
    QByteArray& m_imgTmp;
};
