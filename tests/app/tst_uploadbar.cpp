#include "app/UploadBar.h"
#include "image/UploadProgress.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QtTest>

// What the upload's bar says, and tells a screen reader, at points of an upload.
class tst_UploadBar final : public QObject {
    Q_OBJECT
private slots:
    void saysTheShareAndTheTimeLeft_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << 0 << 8192 << 17.8 << "0%, 0:18 left" << 0;
        QTest::newRow("a quarter") << 2048 << 8192 << 13.3 << "25%, 0:14 left" << 25;
        // Rounded down: 100% only once the last command has gone.
        QTest::newRow("one short of the end") << 8191 << 8192 << 0.002 << "99%, 0:01 left" << 99;
        QTest::newRow("the end") << 8192 << 8192 << 0.0 << "100%, 0:00 left" << 100;
        QTest::newRow("over a minute") << 1 << 3 << 75.0 << "33%, 1:15 left" << 33;
        QTest::newRow("nothing to send") << 0 << 0 << 0.0 << "100%, 0:00 left" << 100;
    }
    void saysTheShareAndTheTimeLeft() {
        QFETCH(int, sent);
        QFETCH(int, total);
        QFETCH(double, secondsLeft);
        QFETCH(QString, text);
        QFETCH(int, percent);
        UploadBar bar;
        bar.show();
        // A bar of a longer upload before, as at the start of the next one.
        bar.showProgress(50, 100, 99);
        bar.showProgress(sent, total, secondsLeft);
        QCOMPARE(bar.text(), text);
        QCOMPARE(bar.value(), sent);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QCOMPARE(accessible->text(QAccessible::Value), text);
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), percent);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
    }

    // For a file of commands, the step under way and its share; an upload
    // after it says its own words again, and a file after an upload its own.
    void saysTheStepOfAFile_data() {
        QTest::addColumn<bool>("uploadBefore");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::newRow("the first step") << false << 1 << 40 << "1 of 40" << 2;
        QTest::newRow("a step on, after an upload") << true << 12 << 40 << "12 of 40" << 30;
        QTest::newRow("the last") << false << 40 << 40 << "40 of 40" << 100;
    }
    void saysTheStepOfAFile() {
        QFETCH(bool, uploadBefore);
        QFETCH(int, at);
        QFETCH(int, total);
        QFETCH(QString, text);
        QFETCH(int, percent);
        UploadBar bar;
        bar.show();
        if (uploadBefore)
            bar.showProgress(50, 100, 99);
        bar.showStep(at, total);
        QCOMPARE(bar.text(), text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value), text);
        QCOMPARE(accessible->valueInterface()->currentValue().toInt(), percent);
        bar.showProgress(2048, 8192, 13.3);
        QCOMPARE(bar.text(), QStringLiteral("25%, 0:14 left"));
    }

    // Five bytes a pixel command, on a line of 11520 bytes a second (115200 8N1).
    void timeLeftIsWhatTheLineTakes_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("seconds");
        QTest::newRow("a whole display") << 0 << 8192 << 8192 * 5 / 11520.0;
        QTest::newRow("half of it") << 4096 << 8192 << 4096 * 5 / 11520.0;
        QTest::newRow("the end") << 8192 << 8192 << 0.0;
    }
    void timeLeftIsWhatTheLineTakes() {
        QFETCH(int, sent);
        QFETCH(int, total);
        QFETCH(double, seconds);
        QCOMPARE(uploadSecondsLeft(sent, total, 11520.0), seconds);
    }
};

QTEST_MAIN(tst_UploadBar)
#include "tst_uploadbar.moc"
