#pragma once

#include "serial/DetectCom.h"
#include "serial/PortCom.h"
#include "terminal/ConsoleModel.h"
#include "terminal/StartOptions.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class AutoReconnect;
class BitmapLoader;
class CommandHistoryKeys;
class CommonDialog;
class ConsoleController;
class ConsoleSaving;
class ConsoleView;
class DeviceLister;
class FileSending;
class ImageUpload;
class LinkEvents;
class LogControl;
class PictureFitting;
class UploadBar;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;

// The terminal's one window. It owns the controls and binds their events;
// the work itself is done by the serial, terminal and image classes.
class Main final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int comEntryCount = ComNumbers::lastGiven;

    explicit Main(std::unique_ptr<DeviceLister> devices, QWidget* parent = nullptr);
    // With the probe that the command line's port was looked up in, so that
    // the port keeps the number it was found under.
    explicit Main(DetectCom detectCom, QWidget* parent = nullptr);
    ~Main() override;

    // What the command line asks for at start: its port picked in the Port
    // menu, and Connect chosen, which reports a failure as it always does.
    void start(const StartChoice& choice);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void bindEvents();
    void bindFileSending(CommandHistoryKeys& history);
    void Load();

    void Connect_Click();
    [[nodiscard]] Result<void, PortFailure> openPort();
    void disconnectPort();
    void COM_Click(qint16 index);
    void DetectComPorts();
    void PortCom_deviceLost(const PortFailure& failure);
    void reconnect_due();
    void Unload();

    // The caption of Connect, and whether the entry and the frame take input.
    void showConnection();
    void describeShownEntries();
    void describePassedOver();
    void describeEntry(QAction& entry, const QString& description);
    void showMessage(const QString& text, const QString& detail = {});

    // Makes `bitmapText` the picture SEND IMAGE sends, and previews what the
    // device will draw from it.
    void setLoadedPicture(const QByteArray& bitmapText);
    // The chosen file gave no picture: there is nothing to send, and the user is told why.
    void refusePicture(const QString& message);
    void SendImg_Click();
    void upload_finished(bool complete);
    // The one rule for SEND IMAGE: a picture is loaded that has not yet gone
    // out whole, and no file of commands is being sent.
    void updateSendImg();
    // Send File… is offered while connected and no picture is being sent,
    // and Stop Sending while a file is.
    void updateSendFile();

    // The latest detection run's ports and the loaded picture's bitmap text.
    QStringList ListCom;
    QByteArray ImgTmp;

    DetectCom m_detectCom;
    // Children of the window, which alone owns them, found by their names like its controls.
    ::PortCom& PortCom = *new ::PortCom(m_detectCom, this);
    QTimer& TimerCheckCom = *new QTimer(this);
    // The console's text, which its view shows: the view goes first (~Main).
    ConsoleModel m_consoleModel;

    QLineEdit* CommandeTx = nullptr;
    ConsoleView* Console = nullptr;
    QGroupBox* Frame = nullptr;
    QPushButton* Send = nullptr;
    QPushButton* ClearConsole = nullptr;
    QPushButton* LoadImage = nullptr;
    QPushButton* SendImg = nullptr;
    QLabel* Picture1 = nullptr;
    UploadBar* m_uploadProgress = nullptr;

    QMenu* MenuMenu = nullptr;
    QMenu* Port = nullptr;
    QAction* Connect = nullptr;
    QAction* Exit = nullptr;
    QAction* Detect = nullptr;
    QAction* FitPicture = nullptr;
    std::array<QAction*, comEntryCount + 1> COM{};

    std::unique_ptr<ConsoleController> m_consoleController;
    std::unique_ptr<ConsoleSaving> m_consoleSaving;
    std::unique_ptr<::CommonDialog> CommonDialog;
    std::unique_ptr<BitmapLoader> m_loader;
    std::unique_ptr<ImageUpload> m_upload;
    std::unique_ptr<PictureFitting> m_pictureFitting;
    std::unique_ptr<LogControl> m_logControl;
    std::unique_ptr<FileSending> m_fileSending;
    std::unique_ptr<LinkEvents> m_linkEvents;
    std::unique_ptr<AutoReconnect> m_reconnect;
    QPointer<QMessageBox> m_message;
    // The message shown by start(), which what else fails of the start joins while it shows.
    QPointer<QMessageBox> m_startMessage;
    // What Detect's tooltip says was passed over; empty while nothing was.
    QString m_passedOver;
    // Each loaded picture gets the next number, so that an upload that ends after
    // another picture was loaded does not count for that one.
    int m_picture = 0;
    int m_uploading = 0;
    int m_sentWhole = 0;
};
