#include "app/Main.h"

#include "app/AutoReconnect.h"
#include "app/BitmapLoader.h"
#include "app/BuiltInPicture.h"
#include "app/ClickLeavesFocus.h"
#include "app/CommandEntryLines.h"
#include "app/CommandHistoryKeys.h"
#include "app/CommonDialog.h"
#include "app/ConsoleFormSetting.h"
#include "app/ConsoleSaving.h"
#include "app/ConsoleShortcuts.h"
#include "app/FileSending.h"
#include "app/FocusFrame.h"
#include "app/LinkEvents.h"
#include "app/LogControl.h"
#include "app/MenuBarKeys.h"
#include "app/MenuEntryAccessible.h"
#include "app/PictureFitting.h"
#include "app/UploadBar.h"
#include "app/UserMessage.h"
#include "base/MainPlace.h"
#include "base/Twips.h"
#include "image/ImageUpload.h"
#include "image/PixelWalk.h"
#include "image/UploadProgress.h"
#include "serial/DeviceLister.h"
#include "serial/Link.h"
#include "serial/PortDetection.h"
#include "terminal/ConsoleController.h"
#include "terminal/widgets/ConsoleView.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>

namespace {

constexpr int detectionPeriodMs = 100;

QPushButton* makeButton(const QString& caption, const char* name, QRect place, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setAccessibleName(caption);
    button->setGeometry(place);
    return button;
}

QAction* makeEntry(const QString& caption, const QString& name, QMenu* menu) {
    auto* entry = menu->addAction(caption);
    entry->setObjectName(name);
    return entry;
}

} // namespace

Main::Main(std::unique_ptr<DeviceLister> devices, QWidget* parent)
    : Main(DetectCom(std::move(devices)), parent) {}

Main::Main(DetectCom detectCom, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_detectCom(std::move(detectCom)) {
    setObjectName(QStringLiteral("Main"));
    QAccessible::installFactory(menuEntryAccessible);
    PortCom.setObjectName(QStringLiteral("PortCom"));
    TimerCheckCom.setObjectName(QStringLiteral("TimerCheckCom"));
    buildControls();
    buildMenus();
    bindEvents();
    Load();
}

// The view watches the model, a member: the widgets go before the members do.
Main::~Main() { delete centralWidget(); }

void Main::buildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(mainClientArea);
    setCentralWidget(client);

    CommandeTx = new QLineEdit(client);
    CommandeTx->setObjectName(QStringLiteral("CommandeTx"));
    CommandeTx->setAccessibleName(QStringLiteral("Command"));
    CommandeTx->setGeometry(twipsRect(0, 0, 6495, 285));
    CommandeTx->setEnabled(false);
    new CommandEntryLines(*CommandeTx);

    Console = new ConsoleView(m_consoleModel, client);
    Console->setGeometry(twipsRect(0, 330, 6495, 4125));
    Console->showForm(rememberedConsoleForm());
    connect(Console, &ConsoleView::formChosen, this, &rememberConsoleForm);

    Frame = new QGroupBox(client);
    Frame->setObjectName(QStringLiteral("Frame"));
    Frame->setGeometry(twipsRect(6570, -180, 2175, 6135));
    Frame->setEnabled(false);

    Send = makeButton(QStringLiteral("SEND"), "Send", twipsRect(90, 210, 2025, 285), Frame);
    Send->setDefault(true);
    ClearConsole = makeButton(QStringLiteral("CLR CONSOLE"), "ClearConsole",
                              twipsRect(90, 540, 2025, 285), Frame);
    LoadImage =
        makeButton(QStringLiteral("IMAGE"), "LoadImage", twipsRect(90, 3300, 2025, 285), Frame);
    SendImg =
        makeButton(QStringLiteral("SEND IMAGE"), "SendImg", twipsRect(90, 3630, 2025, 285), Frame);
    SendImg->setEnabled(false);

    m_uploadProgress = new UploadBar(Frame);
    m_uploadProgress->setObjectName(QStringLiteral("UploadProgress"));
    m_uploadProgress->setAccessibleName(QStringLiteral("Upload progress"));
    m_uploadProgress->setGeometry(twipsRect(90, 2940, 2025, 285));
    m_uploadProgress->hide();

    // The preview belongs to the window and lies over the frame, below its buttons.
    Picture1 = new QLabel(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Preview"));
    Picture1->setGeometry(twipsRect(6660, 3780, 1980, 1020));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setPixmap(builtInPicture());
    Picture1->raise();
    FitPicture = new QAction(QStringLiteral("Fit a picture…"), Picture1);
    FitPicture->setObjectName(QStringLiteral("FitPicture"));
    Picture1->addAction(FitPicture);
    Picture1->setContextMenuPolicy(Qt::ActionsContextMenu);

    setTabOrder(CommandeTx, Console);
    setTabOrder(Console, ClearConsole);
    setTabOrder(ClearConsole, Send);
    setTabOrder(Send, LoadImage);
    setTabOrder(LoadImage, Picture1);
    setTabOrder(Picture1, SendImg);
    new FocusFrame(*this, {Console, ClearConsole, Send, LoadImage, Picture1, SendImg});
}

void Main::buildMenus() {
    MenuMenu = menuBar()->addMenu(QStringLiteral("Menu"));
    MenuMenu->setObjectName(QStringLiteral("Menu"));
    Connect = makeEntry(QStringLiteral("Connect"), QStringLiteral("Connect"), MenuMenu);
    Exit = makeEntry(QStringLiteral("Exit"), QStringLiteral("Exit"), MenuMenu);

    Port = menuBar()->addMenu(QStringLiteral("Port"));
    Port->setObjectName(QStringLiteral("Port"));
    Port->setToolTipsVisible(true);
    Detect = makeEntry(QStringLiteral("Detect"), QStringLiteral("Detect"), Port);
    // The array's first entry stays hidden, since no port is numbered 0;
    // Load() adds COM1 to COM15 after it.
    COM[0] = makeEntry(QStringLiteral("COM"), QStringLiteral("COM0"), Port);
    COM[0]->setVisible(false);
    new MenuBarKeys(*menuBar());
}

void Main::bindEvents() {
    connect(Connect, &QAction::triggered, this, &Main::Connect_Click);
    connect(Exit, &QAction::triggered, this, &Main::close);
    connect(Detect, &QAction::triggered, this, &Main::DetectComPorts);
    connect(&TimerCheckCom, &QTimer::timeout, this, &Main::DetectComPorts);
    // Once a port is chosen no detection runs by itself; the entries still
    // tell, whenever the menu opens, whether their devices are there now.
    connect(Port, &QMenu::aboutToShow, this, [this] {
        m_detectCom.scan();
        describeShownEntries();
    });
    // The controller ends the device's line under way before the loss is marked.
    m_consoleController = std::make_unique<ConsoleController>(PortCom, m_consoleModel);
    connect(&PortCom, &PortCom::deviceLost, this, &Main::PortCom_deviceLost);
    // The entry empties once its lines went out.
    connect(Send, &QPushButton::clicked, this, [this] {
        if (m_consoleController->Send_Click(CommandeTx->text()))
            CommandeTx->clear();
    });
    connect(ClearConsole, &QPushButton::clicked, m_consoleController.get(),
            &ConsoleController::ClearConsole_Click);
    new ClickLeavesFocus(*CommandeTx, {Send, ClearConsole});
    m_consoleSaving = std::make_unique<ConsoleSaving>(*this, *Console);
    connect(m_consoleSaving.get(), &ConsoleSaving::failed, this,
            [this](const QString& message) { showMessage(message); });
    m_logControl = std::make_unique<LogControl>(*this);
    Console->addMenuAction(&m_logControl->entry());
    m_consoleController->setLog(m_logControl->log());
    // The log's lines carry their times while the console shows them.
    m_logControl->log().setWithTimes(Console->form().times);
    connect(Console, &ConsoleView::formChanged, &m_logControl->log(),
            [this](ShownForm form) { m_logControl->log().setWithTimes(form.times); });
    connect(&m_logControl->log(), &ConsoleLog::failed, this,
            [this](const QString& message) { showMessage(message); });
    m_linkEvents = std::make_unique<LinkEvents>(PortCom, m_logControl->log(), m_consoleModel);
    auto* history = new CommandHistoryKeys(*CommandeTx);
    connect(m_consoleController.get(), &ConsoleController::commandSent, history,
            &CommandHistoryKeys::lineSent);
    addConsoleShortcuts(*CommandeTx, *Console);

    CommonDialog = std::make_unique<::CommonDialog>(this);
    m_loader = std::make_unique<BitmapLoader>(*CommonDialog);
    connect(LoadImage, &QPushButton::clicked, m_loader.get(), &BitmapLoader::start);
    connect(m_loader.get(), &BitmapLoader::loaded, this, &Main::setLoadedPicture);
    connect(m_loader.get(), &BitmapLoader::refused, this, &Main::refusePicture);

    m_pictureFitting = std::make_unique<PictureFitting>(*this);
    connect(m_loader.get(), &BitmapLoader::otherPicture, m_pictureFitting.get(),
            &PictureFitting::open);
    // A file chosen through IMAGE replaces a picture still being read to be fitted.
    connect(m_loader.get(), &BitmapLoader::loaded, m_pictureFitting.get(), &PictureFitting::stop);
    connect(m_loader.get(), &BitmapLoader::refused, m_pictureFitting.get(), &PictureFitting::stop);
    connect(FitPicture, &QAction::triggered, m_pictureFitting.get(), &PictureFitting::choose);
    connect(m_pictureFitting.get(), &PictureFitting::used, this,
            [this](const MonoPicture& picture) { setLoadedPicture(picture.bitmapText()); });
    connect(m_pictureFitting.get(), &PictureFitting::failed, this,
            [this](const QString& text) { showMessage(text); });
    // A picture file dropped anywhere on the window, the text boxes included.
    for (QWidget* target :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(CommandeTx), Console->viewport()})
        m_pictureFitting->takeDrops(*target);

    m_upload = std::make_unique<ImageUpload>(PortCom);
    connect(SendImg, &QPushButton::clicked, this, &Main::SendImg_Click);
    connect(m_upload.get(), &ImageUpload::started, m_uploadProgress, &QWidget::show);
    connect(m_upload.get(), &ImageUpload::finished, this, &Main::upload_finished);
    connect(m_upload.get(), &ImageUpload::progress, m_uploadProgress, [this](int sent, int total) {
        m_uploadProgress->showProgress(
            sent, total, uploadSecondsLeft(sent, total, PortCom.lineBytesPerSecond()));
    });
    bindFileSending(*history);
}

// The file's waits take the lines the console gets, from the same gatherer.
void Main::bindFileSending(CommandHistoryKeys& history) {
    m_fileSending = std::make_unique<FileSending>(*this, PortCom);
    Console->addMenuAction(&m_fileSending->entry());
    connect(m_consoleController.get(), &ConsoleController::lineEnded, m_fileSending.get(),
            &FileSending::lineEnded);
    connect(m_fileSending.get(), &FileSending::commandSent, &history,
            &CommandHistoryKeys::lineSent);
    connect(m_fileSending.get(), &FileSending::started, this, [this] {
        m_consoleController->setLinesWanted(true);
        m_uploadProgress->show();
        updateSendImg();
    });
    connect(m_fileSending.get(), &FileSending::progress, m_uploadProgress, &UploadBar::showStep);
    connect(m_fileSending.get(), &FileSending::finished, this, [this] {
        m_consoleController->setLinesWanted(false);
        m_uploadProgress->hide();
        updateSendImg();
        updateSendFile();
    });
    connect(m_fileSending.get(), &FileSending::failed, this,
            [this](const QString& message) { showMessage(message); });
    updateSendFile();
}

void Main::Load() {
    applyLinkSettings(PortCom);
    for (qint16 i = 1; i <= comEntryCount; ++i) {
        const QString caption = QStringLiteral("COM%1").arg(i);
        COM[i] = makeEntry(caption, caption, Port);
        COM[i]->setVisible(false);
        COM[i]->setCheckable(true);
        connect(COM[i], &QAction::triggered, this, [this, i] { COM_Click(i); });
    }
    m_reconnect = std::make_unique<AutoReconnect>(m_detectCom, *Port);
    connect(m_reconnect.get(), &AutoReconnect::due, this, &Main::reconnect_due);
    TimerCheckCom.start(detectionPeriodMs);
    // The title stays blank: an empty one would make the platform show the program's name.
    setWindowTitle(QStringLiteral(" "));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(mainScreenPlace);
}

void Main::start(const StartChoice& choice) {
    if (choice.timestamps || choice.hex)
        Console->showForm(
            {choice.timestamps || Console->form().times, choice.hex || Console->form().hex});
    if (choice.reconnect)
        m_reconnect->turnOnForThisRun();
    if (!choice.log.isEmpty())
        m_logControl->log().start(choice.log);
    if (choice.port) {
        DetectComPorts();
        COM_Click(*choice.port);
        if (choice.connect)
            Connect_Click();
    }
    // The log opens on its thread and fails, if it does, after this: its
    // failure joins the start's message rather than hiding it.
    m_startMessage = m_message;
}

void Main::Connect_Click() {
    m_reconnect->stop();
    if (PortCom.PortOpen()) {
        disconnectPort();
    } else if (const auto opened = openPort(); !opened.ok()) {
        showMessage(opened.failure().message());
        return;
    } else {
        m_linkEvents->connected();
    }
    showConnection();
}

// A device that was unplugged may be back at another path, and its old path may
// name another device now: the port opens the device where the latest listing finds it.
Result<void, PortFailure> Main::openPort() {
    m_detectCom.scan();
    return PortCom.setPortOpen(true);
}

// A closed port sends no more events, so a running upload is stopped first:
// it must not go on mid-picture after a reconnect.
void Main::disconnectPort() {
    m_upload->stop();
    m_fileSending->stop();
    m_consoleController->linkClosed();
    if (PortCom.PortOpen())
        m_linkEvents->disconnected();
    PortCom.setPortOpen(false);
    updateSendFile();
}

// What the window shows of the link follows the port alone. Connected, the user
// types commands: the keys go to the entry. Disconnected, they go back to the
// console, where they are at start-up.
void Main::showConnection() {
    const bool connected = PortCom.PortOpen();
    Connect->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    CommandeTx->setEnabled(connected);
    Frame->setEnabled(connected);
    updateSendFile();
    if (connected)
        CommandeTx->setFocus();
    else
        Console->setFocus();
}

void Main::DetectComPorts() {
    ::DetectComPorts(m_detectCom, ListCom);
    for (const QString& item : std::as_const(ListCom)) {
        const int k = item.toInt();
        if (k >= 1 && k <= comEntryCount)
            COM[k]->setVisible(true);
    }
    describeShownEntries();
}

// A shown entry stays shown; what it says follows its device, gone or replaced.
void Main::describeShownEntries() {
    for (qint16 k = 1; k <= comEntryCount; ++k) {
        if (COM[k]->isVisible())
            describeEntry(*COM[k], m_detectCom.description(k));
    }
    describePassedOver();
}

// Where ports could be but were not looked for: Detect says so for as long as
// it holds, and stderr once each time it changes, not at every detection run.
void Main::describePassedOver() {
    const QString passedOver = m_detectCom.passedOver();
    if (passedOver == m_passedOver)
        return;
    m_passedOver = passedOver;
    if (!passedOver.isEmpty())
        QTextStream(stderr) << "glcdterm: " << passedOver << Qt::endl;
    describeEntry(*Detect, passedOver);
}

// The tooltip, and the same text for screen readers, which get no tooltips of menu entries.
void Main::describeEntry(QAction& entry, const QString& description) {
    if (entry.toolTip() == description)
        return;
    entry.setToolTip(description);
    QAccessibleEvent changed(&entry, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void Main::COM_Click(qint16 index) {
    TimerCheckCom.stop();
    m_reconnect->stop();
    for (int i = 1; i <= comEntryCount; ++i)
        COM[i]->setChecked(false);
    COM[index]->setChecked(true);
    if (!PortCom.PortOpen()) {
        PortCom.setCommPort(index);
        return;
    }
    // Chosen while connected: the link moves to the new port.
    disconnectPort();
    PortCom.setCommPort(index);
    if (const auto opened = openPort(); !opened.ok()) {
        showConnection();
        showMessage(opened.failure().message());
        return;
    }
    m_linkEvents->connected();
}

// However the device went, the words are the same; what was seen is a detail.
// Waited for, the loss is a row in the console instead of a message.
void Main::PortCom_deviceLost(const PortFailure& failure) {
    showConnection();
    const bool waited = m_reconnect->deviceLost(PortCom.CommPort());
    m_linkEvents->lost(failure, waited);
    if (!waited)
        showMessage(failure.lostMessage(), failure.reason);
}

void Main::reconnect_due() {
    if (!m_reconnect->reconnected(openPort().ok()))
        return;
    m_linkEvents->back();
    showConnection();
}

void Main::setLoadedPicture(const QByteArray& bitmapText) {
    Picture1->setPixmap(QPixmap::fromImage(drawnPicture(bitmapText)));
    ImgTmp = bitmapText;
    ++m_picture;
    updateSendImg();
}

void Main::refusePicture(const QString& message) {
    Picture1->clear();
    ImgTmp.clear();
    ++m_picture;
    updateSendImg();
    showMessage(message);
}

void Main::SendImg_Click() {
    m_uploading = m_picture;
    m_upload->start(ImgTmp);
    updateSendFile();
}

void Main::upload_finished(bool complete) {
    m_uploadProgress->hide();
    if (complete)
        m_sentWhole = m_uploading;
    updateSendImg();
    updateSendFile();
}

void Main::updateSendImg() {
    SendImg->setEnabled(!ImgTmp.isEmpty() && m_sentWhole != m_picture && !m_fileSending->running());
}

void Main::updateSendFile() {
    m_fileSending->entry().setEnabled(m_fileSending->running()
                                      || (PortCom.PortOpen() && !m_upload->running()));
}

// One box at a time: a failure while one shows replaces its text.
void Main::showMessage(const QString& text, const QString& detail) {
    if (m_message && m_message == m_startMessage)
        addToUserMessage(*m_message, text, detail);
    else
        showUserMessage(m_message, this, text, detail);
}

void Main::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // As on a window with a default button: Enter sends while SEND can be
        // clicked; in the console it otherwise breaks the line.
        if (Send->isEnabled())
            Send->click();
        else if (Console->hasFocus())
            m_consoleModel.typeLineBreak();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Main::closeEvent(QCloseEvent* event) {
    Unload();
    QMainWindow::closeEvent(event);
}

void Main::Unload() {
    m_reconnect->stop();
    if (PortCom.PortOpen())
        disconnectPort();
}
