// The configuration an unwritten controller holds, as the emulator starts
// with it: read by the terminal it says what a new configuration says, and
// every settings window kind takes an unedited "Сохранить" and leaves it as
// it was, in every mode; the quit then asks nothing. A record of values no
// window shows (all zero) is taken too, and settles after one save.

#include "tests/harness/shellhelpers.h"

#include "app/winkind.h"
#include "app/wwinsub.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "emulator/temuimage.h"
#include "source/accessmode.h"
#include "tests/harness/readtask.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

bool sameMeaning(const QByteArray &a, const QByteArray &b)
{
    return sameCfgMeaning(reinterpret_cast<const quint8 *>(a.constData()), b);
}

// The byte ranges where two records differ, for the failure message.
QString differences(const QByteArray &a, const QByteArray &b)
{
    QStringList out;
    for (int i = 0; i < a.size() && out.size() < 12; ++i) {
        if (a[i] == b[i])
            continue;
        int j = i;
        while (j < a.size() && a[j] != b[j])
            ++j;
        out << QStringLiteral("%1..%2").arg(i).arg(j - 1);
        i = j;
    }
    return out.join(QLatin1Char(' '));
}

// Reads `image` from the emulated controller into `w`, as the automatic read
// after connecting does.
bool readImage(TZ740 *w, harness::EmuPort &port, const QByteArray &image)
{
    return harness::readThroughTask(w, port, image) && QTest::qWaitFor([w] { return w->config() != nullptr; });
}

QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Saves the window `id` unedited ("Закрыть" for the board window, whose one
// button stores its text); false when it stayed open.
bool saveUnedited(TZ740 *w, int id)
{
    w->slWinOpen(id);
    WWinSub *opened = w->window(id);
    if (!opened)
        return false;
    QPushButton *save = buttonOf(opened, QStringLiteral("Сохранить"));
    if (!save)
        save = buttonOf(opened, QStringLiteral("Закрыть"));
    if (!save)
        return false;
    save->click();
    return !w->window(id);
}

// Every settings window the main window opens over the configuration.
QList<int> settingsWindowIds()
{
    QList<int> ids;
    for (int kind : {KindNetArp, KindNetDhcp, KindNetMux, KindUser, KindPhy, KindCodecReg, KindRecorder, KindBoard})
        ids << TZ740::makeId(kind);
    for (int ch = 0; ch < 12; ++ch)
        ids << TZ740::makeId(KindNetCh, ch, ch >= 8 ? 2 : 0);
    for (int port = 0; port < 2; ++port)
        for (int kind : {KindPort, KindCodecInp, KindCodecOut, KindCodecOutH})
            ids << TZ740::makeId(kind, port);
    for (int j = 0; j < 4; ++j)
        ids << TZ740::makeId(KindEncoder, j);
    for (int k = 0; k < 8; ++k)
        ids << TZ740::makeId(KindDecoder, k);
    return ids;
}

// Every message box of the program, answered with its default button.
class AllBoxes
{
public:
    AllBoxes()
    {
        setModalHook([this](TModalRequest &r) {
            if (r.kind != TModalRequest::Box)
                return false;
            texts << static_cast<QMessageBox *>(r.dialog)->text();
            return true;
        });
    }
    ~AllBoxes() { setModalHook(nullptr); }
    QStringList texts;
};

// A main window on the emulated controller, with every box answered. A
// window a failed check left behind goes before the port it talks to.
struct Session
{
    harness::EmuPort port;
    AllBoxes boxes;
    QPointer<TZ740> w;

    Session() : w(new TZ740())
    {
        harness::prepareForTasks(port);
        w->setLinkPort(&port);
    }
    ~Session() { delete w.data(); }
    // Closes the main window as the user does; true when it went without a
    // question.
    bool quit()
    {
        if (!w->close() || !boxes.texts.isEmpty())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }
};

} // namespace

class TstStartImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shellInitApp(); }
    void readIsTheDefaultConfiguration();
    void everyWindowSavesItUnchanged_data();
    void everyWindowSavesItUnchanged();
    void zerosSettleAfterOneSave_data();
    void zerosSettleAfterOneSave();
};

void TstStartImage::readIsTheDefaultConfiguration()
{
    Session s;
    TZ740 *w = s.w;
    AllBoxes &boxes = s.boxes;
    QVERIFY(readImage(w, s.port, EmuImage::defaultImage(EmuImage::NoFault)));
    QByteArray read = cfgBytes(*w->config());
    TDevCfg fresh;
    w->defaultConfig(&fresh);
    QByteArray made = cfgBytes(fresh);
    // The stamp says when each was made; the descriptor part is the
    // controller's own.
    read.replace(0, CfgMap::BlockOffset + CfgMap::StampSize, made.left(CfgMap::BlockOffset + CfgMap::StampSize));
    QVERIFY2(sameMeaning(read, made), qPrintable(differences(read, made)));
    QVERIFY2(s.quit(), qPrintable(boxes.texts.join(QLatin1String("; "))));
}

void TstStartImage::everyWindowSavesItUnchanged_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(ModeUser);
    QTest::newRow("firmware") << int(ModeFirmware);
    QTest::newRow("service") << int(ModeService);
}

void TstStartImage::everyWindowSavesItUnchanged()
{
    QFETCH(int, mode);
    Session s;
    TZ740 *w = s.w;
    AllBoxes &boxes = s.boxes;
    QVERIFY(readImage(w, s.port, EmuImage::defaultImage(EmuImage::NoFault)));
    w->setMode(mode);
    for (int id : settingsWindowIds()) {
        const QString name = QString::number(id, 16);
        const QByteArray before = cfgBytes(*w->config());
        QVERIFY2(saveUnedited(w, id), qPrintable(name + " stayed open"));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(name + ": " + boxes.texts.join(QLatin1String("; "))));
        const QByteArray after = cfgBytes(*w->config());
        QVERIFY2(sameMeaning(before, after), qPrintable(name + " changed " + differences(before, after)));
    }
    QVERIFY2(s.quit(), qPrintable(boxes.texts.join(QLatin1String("; "))));
}

// A controller may hold values that no window item carries and that lie
// outside the boxes' ranges (all zero here: port mode 0, register numbers 0,
// an ARP hold time of 0, ...). Every window still takes an unedited
// "Сохранить" and stores what it shows in their place, a true change; after
// that one save the configuration says the same on every further one.
void TstStartImage::zerosSettleAfterOneSave_data()
{
    everyWindowSavesItUnchanged_data();
}

void TstStartImage::zerosSettleAfterOneSave()
{
    QFETCH(int, mode);
    Session s;
    TZ740 *w = s.w;
    AllBoxes &boxes = s.boxes;
    TDevCfg zeros;
    QVERIFY(readImage(w, s.port, EmuImage::build(zeros, QDateTime::currentDateTime())));
    w->setMode(mode);
    const QByteArray read = cfgBytes(*w->config());
    for (int id : settingsWindowIds())
        QVERIFY2(saveUnedited(w, id), qPrintable(QString::number(id, 16) + " stayed open"));
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(!sameMeaning(read, cfgBytes(*w->config())));
    for (int id : settingsWindowIds()) {
        const QByteArray before = cfgBytes(*w->config());
        QVERIFY2(saveUnedited(w, id), qPrintable(QString::number(id, 16) + " stayed open"));
        const QByteArray after = cfgBytes(*w->config());
        QVERIFY2(sameMeaning(before, after),
                 qPrintable(QString::number(id, 16) + " changed again " + differences(before, after)));
    }
    QCOMPARE(boxes.texts, QStringList());
}

QTEST_MAIN(TstStartImage)
#include "tst_startimage.moc"
