/*
 * Checks which devices SysfsDeviceLister lists, how it describes them and what it says of a folder
 * it passes over. The tests build a fake sysfs tree, or a folder with a link to a pty, hand the
 * folders to a lister and compare its answers with a table. Virtual ports come in through the
 * `virtualPorts` function of DeviceFolders: some tests return a check of a temporary folder
 * directly, the last one uses the real check with XDG_RUNTIME_DIR pointed elsewhere. Cases that
 * need another user's files run in full only as root.
 */
#include "support/FailureText.h"
#include "support/FakeSysfsTree.h"
#include "support/Pty.h"
#include "support/PtyStranger.h"

#include "serial/SysfsDeviceLister.h"
#include "sim/PortLink.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TreeSetup = void (*)(FakeSysfsTree&);
// The rows wrap their lambdas in TreeSetup(...) because a table column takes exactly its declared
// type, and a bare lambda has a type of its own.
Q_DECLARE_METATYPE(TreeSetup)

// What a link in the virtual port folder leads to.
enum class LinkTarget {
    // The pty is open in this process while the lister looks: the one target that is to be listed.
    OwnPty,
    // The link stays behind after its pty has been closed.
    ClosedPty,
    // The link leads to a live pty, but no longer to the one it was made for.
    PtyGivenToAnother,
    RegularFile,
    OtherUsersCharDevice,
    // The entry in the folder is itself a device node for a live pty.
    NodeNotLink,
    SystemDevice
};
Q_DECLARE_METATYPE(LinkTarget)

namespace {

// The folder test expects this uid to be shown as the user nobody.
constexpr uid_t otherUser = 65534;

// Sorted, so that a test does not depend on the order in which the lister finds devices; expected
// lists have to be in sorted order too.
QStringList listedPaths(SysfsDeviceLister& lister) {
    QStringList paths;
    for (const SerialDevice& device : lister.list())
        paths.append(device.path);
    paths.sort();
    return paths;
}

// Unless Qt Test is set to throw, a failed check here returns only from this helper: the test is
// marked as failed, but its caller runs on.
void makeLink(const QString& target, const QString& link) {
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData())
                 == 0,
             qPrintable(link));
}

// The mode is set by chmod after the folder is made, so the umask has no part in it. Folders that
// mkpath makes on the way get no such mode.
void makePrivateFolder(const QString& folder, mode_t mode) {
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode) == 0);
}

// Restores XDG_RUNTIME_DIR, which decides where the real virtual port folder lies.
class RuntimeFolderOverride {
public:
    // Both members read the old state before the body overwrites the variable.
    explicit RuntimeFolderOverride(const QString& folder)
        : m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_old(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    // A variable that was not set is removed again, since one set to an empty value is not the
    // same as none.
    ~RuntimeFolderOverride() {
        if (m_had)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    // A copy would put the old value back when it is destroyed, while the override is still meant
    // to hold.
    RuntimeFolderOverride(const RuntimeFolderOverride&) = delete;
    RuntimeFolderOverride& operator=(const RuntimeFolderOverride&) = delete;

private:
    bool m_had = false;
    QByteArray m_old;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class tst_SysfsDeviceLister final : public QObject {
    Q_OBJECT

private slots:
    void listsOnlyTtysWithADevice_data();
    void listsOnlyTtysWithADevice();
    void resolvesByIdLinks();
    void describesTheDevice_data();
    void describesTheDevice();
    void virtualPortLinks_data();
    void virtualPortLinks();
    void virtualPortDescriptions_data();
    void virtualPortDescriptions();
    void virtualPortFolderMustBeTrusted_data();
    void virtualPortFolderMustBeTrusted();
};

void tst_SysfsDeviceLister::listsOnlyTtysWithADevice_data() {
    QTest::addColumn<TreeSetup>("setup");
    QTest::addColumn<QStringList>("listedNames");

    // The empty second argument means that the tree makes no by-id link for the device.
    QTest::newRow("USB adapter") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyUSB0"), {});
    }) << QStringList{QStringLiteral("ttyUSB0")};
    QTest::newRow("USB modem") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyACM0"), {});
    }) << QStringList{QStringLiteral("ttyACM0")};
    QTest::newRow("UART") << TreeSetup([](FakeSysfsTree& tree) {
        tree.addUart(QStringLiteral("ttyS0"), 4);
    }) << QStringList{QStringLiteral("ttyS0")};
    // Type 0 marks a ttyS name with no chip behind it; the next row leaves the type out
    // altogether, and neither is listed.
    QTest::newRow("ttyS with no UART")
        << TreeSetup([](FakeSysfsTree& tree) { tree.addUart(QStringLiteral("ttyS1"), 0); })
        << QStringList{};
    QTest::newRow("ttyS with no type") << TreeSetup([](FakeSysfsTree& tree) {
        tree.addUart(QStringLiteral("ttyS1"), std::nullopt);
    }) << QStringList{};
    QTest::newRow("virtual console")
        << TreeSetup([](FakeSysfsTree& tree) { tree.addVirtualConsole(QStringLiteral("tty1")); })
        << QStringList{};
    QTest::newRow("other tty with no device") << TreeSetup([](FakeSysfsTree& tree) {
        tree.addVirtualConsole(QStringLiteral("ttyprintk"));
    }) << QStringList{};
    // The device is still in sysfs, but there is no node left that could be opened.
    QTest::newRow("no device node") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyUSB0"), {});
        tree.removeNode(QStringLiteral("ttyUSB0"));
    }) << QStringList{};
    // Eight ttys, of which four are listed: the two UARTs of type 4 and the two USB devices. The
    // names are given in sorted order, as the comparison needs.
    QTest::newRow("a machine's mix")
        << TreeSetup([](FakeSysfsTree& tree) {
               tree.addVirtualConsole(QStringLiteral("tty0"));
               tree.addVirtualConsole(QStringLiteral("tty1"));
               tree.addUart(QStringLiteral("ttyS0"), 4);
               tree.addUart(QStringLiteral("ttyS1"), 0);
               tree.addUart(QStringLiteral("ttyS2"), 4);
               tree.addUart(QStringLiteral("ttyS3"), 0);
               tree.plugUsb(QStringLiteral("ttyUSB0"), QStringLiteral("usb-FTDI_A-if00-port0"));
               tree.plugUsb(QStringLiteral("ttyACM0"), {});
           })
        << QStringList{QStringLiteral("ttyACM0"), QStringLiteral("ttyS0"), QStringLiteral("ttyS2"),
                       QStringLiteral("ttyUSB0")};
}

void tst_SysfsDeviceLister::listsOnlyTtysWithADevice() {
    QFETCH(TreeSetup, setup);
    QFETCH(QStringList, listedNames);
    FakeSysfsTree tree;
    setup(tree);
    SysfsDeviceLister lister(tree.folders());

    // Rows give bare tty names; the paths lie in a tree made anew for each row, so they can be
    // built only here.
    QStringList expected;
    for (const QString& name : listedNames)
        expected.append(tree.devPath(name));
    QCOMPARE(listedPaths(lister), expected);
    // A tty of the tree must not be marked as virtual, whatever its kind. Rows that list nothing
    // pass through this loop without a check.
    for (const SerialDevice& device : lister.list())
        QVERIFY(!device.virtualPort);
}

void tst_SysfsDeviceLister::resolvesByIdLinks() {
    FakeSysfsTree tree;
    tree.plugUsb(QStringLiteral("ttyUSB0"), QStringLiteral("usb-FTDI_FT232R_A6008isP-if00-port0"));
    // An adapter without a by-id link must still be listed, with that path left empty.
    tree.plugUsb(QStringLiteral("ttyUSB1"), {});
    tree.plugUsb(QStringLiteral("ttyACM0"), QStringLiteral("usb-Arduino_Uno_7573530-if00"));
    SysfsDeviceLister lister(tree.folders());

    auto devices = lister.list();
    // The lister's order is not part of what is checked, so the devices are sorted by path to
    // match the expected list, where ttyACM0 comes before ttyUSB0.
    std::ranges::sort(devices, {}, &SerialDevice::path);
    // The values of a device are its path, its by-id path and whether it is a virtual port.
    const QList<SerialDevice> expected{
        {tree.devPath(QStringLiteral("ttyACM0")),
         tree.byIdPath(QStringLiteral("usb-Arduino_Uno_7573530-if00")), false},
        {tree.devPath(QStringLiteral("ttyUSB0")),
         tree.byIdPath(QStringLiteral("usb-FTDI_FT232R_A6008isP-if00-port0")), false},
        {tree.devPath(QStringLiteral("ttyUSB1")), {}, false},
    };
    QCOMPARE(devices, expected);
}

// The three strings a USB device gives are product, maker and serial number; the description joins
// them in that order with commas.
void tst_SysfsDeviceLister::describesTheDevice_data() {
    QTest::addColumn<TreeSetup>("setup");
    QTest::addColumn<QString>("description");

    QTest::newRow("USB adapter") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyUSB0"), {},
                     {QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
                      QStringLiteral("A6008isP")});
    }) << QStringLiteral("FT232R USB UART, FTDI, serial number A6008isP");
    QTest::newRow("USB modem") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyACM0"), {},
                     {QStringLiteral("Arduino Uno"), QStringLiteral("Arduino (www.arduino.cc)"),
                      QStringLiteral("7573530")});
    }) << QStringLiteral("Arduino Uno, Arduino (www.arduino.cc), serial number 7573530");
    // With no serial number the words "serial number" go too, and no comma is left at the end.
    QTest::newRow("no serial number") << TreeSetup([](FakeSysfsTree& tree) {
        tree.plugUsb(QStringLiteral("ttyUSB3"), {},
                     {QStringLiteral("CP2102 USB to UART Bridge Controller"),
                      QStringLiteral("Silicon Labs"),
                      {}});
    }) << QStringLiteral("CP2102 USB to UART Bridge Controller, Silicon Labs");
    QTest::newRow("UART says nothing")
        << TreeSetup([](FakeSysfsTree& tree) { tree.addUart(QStringLiteral("ttyS0"), 4); })
        << QString();
}

void tst_SysfsDeviceLister::describesTheDevice() {
    QFETCH(TreeSetup, setup);
    QFETCH(QString, description);
    FakeSysfsTree tree;
    setup(tree);
    SysfsDeviceLister lister(tree.folders());

    const auto devices = lister.list();
    // Checked first because front() below needs a device to be there.
    QCOMPARE(devices.size(), 1);
    QCOMPARE(lister.describe(devices.front()), description);
}

// `systemDevice` is used only by the rows for LinkTarget::SystemDevice and is empty in the others.
void tst_SysfsDeviceLister::virtualPortLinks_data() {
    QTest::addColumn<LinkTarget>("target");
    QTest::addColumn<QString>("systemDevice");
    QTest::addColumn<bool>("listed");

    QTest::newRow("own pty") << LinkTarget::OwnPty << QString() << true;
    QTest::newRow("pty of a simulator that has gone")
        << LinkTarget::ClosedPty << QString() << false;
    QTest::newRow("pty of a simulator that has gone, given to another program")
        << LinkTarget::PtyGivenToAnother << QString() << false;
    QTest::newRow("regular file") << LinkTarget::RegularFile << QString() << false;
    QTest::newRow("another user's character device")
        << LinkTarget::OtherUsersCharDevice << QString() << false;
    QTest::newRow("device node, not a link") << LinkTarget::NodeNotLink << QString() << false;
    // Root's own character devices, yet no pty's slave: nothing at the other end.
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/ptmx", "/dev/tty"})
        QTest::newRow(device) << LinkTarget::SystemDevice << QString::fromLatin1(device) << false;
}

void tst_SysfsDeviceLister::virtualPortLinks() {
    QFETCH(LinkTarget, target);
    QFETCH(QString, systemDevice);
    QFETCH(bool, listed);
    FakeSysfsTree tree;
    const QString folder = tree.root() + QStringLiteral("/ports");
    QVERIFY(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/sim0");
    // Held by pointer so that a case can close the pty halfway; where it does not, the pty stays
    // open until the lister has looked.
    auto pty = std::make_unique<Pty>();

    switch (target) {
    case LinkTarget::OwnPty:
        makeLink(pty->slavePath(), link);
        break;
    case LinkTarget::ClosedPty:
        // The slave's path has to be read while the pty exists, so the link is made first and the
        // pty closed after it.
        makeLink(pty->slavePath(), link);
        pty.reset();
        break;
    case LinkTarget::PtyGivenToAnother:
        // The first pty is closed before the helper runs. A null result means that some other
        // process has got its number, and then the case cannot be set up.
        pty.reset();
        pty = strangerBehindNewLink(link);
        if (!pty)
            QSKIP("another process holds the pty's number");
        break;
    // The braces give the QFile a scope of its own; without them the later case labels would jump
    // past its initialization, which does not compile.
    case LinkTarget::RegularFile: {
        QFile file(tree.root() + QStringLiteral("/plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        makeLink(file.fileName(), link);
        break;
    }
    case LinkTarget::OtherUsersCharDevice:
        // Root can give the slave to another user. Anyone else takes /dev/null, which belongs to
        // root and so to another user already.
        if (::getuid() == 0) {
            QVERIFY(::chown(QFile::encodeName(pty->slavePath()).constData(), otherUser, -1) == 0);
            makeLink(pty->slavePath(), link);
        } else {
            makeLink(QStringLiteral("/dev/null"), link);
        }
        break;
    // The node carries the device number of the live slave and is made by the user who runs the
    // test, so what sets it apart from the first row is that it is no link.
    case LinkTarget::NodeNotLink: {
        if (::getuid() != 0)
            QSKIP("making a device node needs root");
        struct stat slave {};
        QVERIFY(::stat(QFile::encodeName(pty->slavePath()).constData(), &slave) == 0);
        QVERIFY(::mknod(QFile::encodeName(link).constData(), S_IFCHR | 0600, slave.st_rdev) == 0);
        break;
    }
    case LinkTarget::SystemDevice:
        makeLink(systemDevice, link);
        break;
    }

    DeviceFolders folders = tree.folders();
    folders.virtualPorts = [folder] { return VirtualPortFolderCheck(folder); };
    SysfsDeviceLister lister(folders);
    const auto devices = lister.list();
    // The tree itself has no ttys, so the whole list must be empty, not just free of this link.
    if (!listed) {
        QCOMPARE(devices, QList<SerialDevice>{});
        return;
    }
    // A virtual port is listed under its link, not the pty's own path, and has no by-id path.
    QCOMPARE(devices, (QList<SerialDevice>{{link, {}, true}}));
}

// An empty `ownerFile` means that none is written. The word "simulator" is not written either: it
// makes the test create the link through PortLink.
void tst_SysfsDeviceLister::virtualPortDescriptions_data() {
    QTest::addColumn<QByteArray>("ownerFile"); // beside the link; "simulator": its own
    QTest::addColumn<bool>("pipe");            // the owner file's name is a pipe
    QTest::addColumn<QString>("description");

    const QString other = QStringLiteral("virtual port \"bridge\"");
    QTest::newRow("the simulator's")
        << QByteArray("simulator") << false << QStringLiteral("simulated device");
    QTest::newRow("another program's, socat's") << QByteArray() << false << other;
    // The file names a pty other than the one the link leads to, so its mere presence must not
    // turn the link into a simulated device.
    QTest::newRow("beside a crashed simulator's owner file")
        << QByteArray("/dev/pts/999999") << false << other;
    // Opening a pipe for reading normally waits for a writer, and here there is none: describe()
    // has to come back all the same, with the plain description.
    QTest::newRow("a pipe under the owner file's name") << QByteArray() << true << other;
}

void tst_SysfsDeviceLister::virtualPortDescriptions() {
    QFETCH(QByteArray, ownerFile);
    QFETCH(bool, pipe);
    QFETCH(QString, description);
    FakeSysfsTree tree;
    const QString folder = tree.root() + QStringLiteral("/ports");
    QVERIFY(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/bridge");
    // For the link "bridge" the owner file is ".bridge.owner" in the same folder.
    const QByteArray owner = QFile::encodeName(folder + QStringLiteral("/.bridge.owner"));
    Pty pty;
    // Kept outside the branch so that the simulator's link lasts until the lister has described
    // it. Declared after the pty, it is destroyed before it.
    std::unique_ptr<PortLink> simulatorLink;
    if (ownerFile == "simulator") {
        auto made = PortLink::create(folder, QStringLiteral("bridge"), pty.slavePath());
        QVERIFY2(made.ok(), qPrintable(failureText(made)));
        simulatorLink = std::move(made).value();
    } else {
        makeLink(pty.slavePath(), link);
        if (!ownerFile.isEmpty()) {
            // The file is closed at the end of this block, so its text is written out before the
            // lister runs.
            QFile file(QFile::decodeName(owner));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ownerFile) == ownerFile.size());
        }
        if (pipe)
            QVERIFY(::mkfifo(owner.constData(), 0600) == 0);
    }

    DeviceFolders folders = tree.folders();
    folders.virtualPorts = [folder] { return VirtualPortFolderCheck(folder); };
    SysfsDeviceLister lister(folders);
    const auto devices = lister.list();
    QCOMPARE(devices, (QList<SerialDevice>{{link, {}, true}}));
    QCOMPARE(lister.describe(devices.front()), description);
}

// Each row after the first changes one thing about a private parent and folder, so the reason
// given can only come from that change.
void tst_SysfsDeviceLister::virtualPortFolderMustBeTrusted_data() {
    QTest::addColumn<mode_t>("parentMode");
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<bool>("ownedByOther");
    QTest::addColumn<QString>("why"); // empty: listed; PARENT and FOLDER stand for the paths

    QTest::newRow("private") << mode_t(0700) << mode_t(0700) << false << QString();
    QTest::newRow("folder open to others")
        << mode_t(0700) << mode_t(0755) << false
        << QStringLiteral("FOLDER is open to other users (mode 0755, not 0700)");
    QTest::newRow("parent open to others")
        << mode_t(0755) << mode_t(0700) << false
        << QStringLiteral("PARENT is open to other users (mode 0755, not 0700)");
    QTest::newRow("folder of another user")
        << mode_t(0700) << mode_t(0700) << true
        << QStringLiteral("FOLDER belongs to nobody, not to you");
}

void tst_SysfsDeviceLister::virtualPortFolderMustBeTrusted() {
    QFETCH(mode_t, parentMode);
    QFETCH(mode_t, folderMode);
    QFETCH(bool, ownedByOther);
    QFETCH(QString, why);
    // Asked before anything is made: only root can give a folder to another user.
    if (ownedByOther && ::getuid() != 0)
        QSKIP("giving a folder to another user needs root");

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // Declared after the temporary folder and so destroyed before it: the variable is put back
    // before the folder it names is removed.
    const RuntimeFolderOverride runtimeOverride(runtime.path());
    const QString parent = runtime.filePath(QStringLiteral("glcdterm"));
    const QString folder = parent + QStringLiteral("/ports");
    FakeSysfsTree tree;
    DeviceFolders folders = tree.folders();
    // The real check, which finds the folder through XDG_RUNTIME_DIR, so the override must be in
    // place before the first listing. The same lister is used before and after the folder is made,
    // so it has to look afresh each time.
    folders.virtualPorts = &checkVirtualPortFolder;
    SysfsDeviceLister lister(folders);
    // No folder at all is no news.
    QCOMPARE(listedPaths(lister), QStringList{});
    // Read after a listing, here and at the end, since it tells what that listing passed over.
    QCOMPARE(lister.passedOver(), QString());

    // This call also makes the parent; the next one finds it there and only sets its mode.
    makePrivateFolder(folder, folderMode);
    makePrivateFolder(parent, parentMode);
    if (ownedByOther)
        QVERIFY(::chown(QFile::encodeName(folder).constData(), otherUser, -1) == 0);
    // Makes sure that the folder built here is the one the real check looks at. Otherwise the
    // refusals below would pass just because nothing was found.
    QCOMPARE(virtualPortFolderPath(), folder);
    Pty pty;
    makeLink(pty.slavePath(), folder + QStringLiteral("/sim0"));

    QCOMPARE(listedPaths(lister),
             why.isEmpty() ? QStringList{folder + QStringLiteral("/sim0")} : QStringList{});
    // The paths are known only at run time, so the row's words are replaced here, in a copy. For a
    // folder of mode 0755 the full message names the folder twice: as the one passed over, and
    // again in the reason, "is open to other users (mode 0755, not 0700)".
    const QString said = QString(why)
                             .replace(QStringLiteral("PARENT"), parent)
                             .replace(QStringLiteral("FOLDER"), folder);
    QCOMPARE(lister.passedOver(),
             why.isEmpty()
                 ? QString()
                 : QStringLiteral("The ports folder %1 is passed over: %2.").arg(folder, said));
}

QTEST_GUILESS_MAIN(tst_SysfsDeviceLister)
#include "tst_sysfsdevicelister.moc"
