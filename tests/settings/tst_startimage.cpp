// The configuration an unwritten controller holds, as the emulator starts
// with it: read by the terminal it says what a new configuration says, and
// every settings window kind takes an unedited "Сохранить" and leaves it as
// it was, in every mode; the quit then asks nothing.

#include "tests/harness/shellhelpers.h"

#include "app/winkind.h"
#include "app/wwinsub.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskrd.h"
#include "emulator/temuimage.h"
#include "settings/common/wdevcfgwin.h"
#include "source/accessmode.h"
#include "tests/harness/taskport.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

QByteArray recordOf(const TZ740 *w)
{
    return QByteArray(reinterpret_cast<const char *>(w->config()->data()), CfgMap::TotalSize);
}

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

// Reads the emulated controller's starting image into `w`, as the automatic
// read after connecting does.
bool readStartImage(TZ740 *w, harness::EmuPort &port)
{
    port.setMemory(EmuImage::defaultImage(EmuImage::NoFault));
    w->slWinOpen(TZ740::makeId(KindTaskRead));
    WDevTaskRd *task = dynamic_cast<WDevTaskRd *>(w->window(TZ740::makeId(KindTaskRead)));
    if (!task || !harness::runTask(port, task) || task->state() != WDevTaskRd::StRead)
        return false;
    w->slWinClose(TZ740::makeId(KindTaskRead));
    return QTest::qWaitFor([w] { return w->config() != nullptr; });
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

QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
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

// Deletes the main window a failed check left behind, before the port it
// talks to goes.
struct Leftover
{
    QPointer<TZ740> w;
    ~Leftover() { delete w.data(); }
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
};

void TstStartImage::readIsTheDefaultConfiguration()
{
    harness::EmuPort port;
    harness::prepareForTasks(port);
    AllBoxes boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    Leftover leftover{guard};
    w->setLinkPort(&port);
    QVERIFY(readStartImage(w, port));
    QByteArray read = recordOf(w);
    TDevCfg fresh;
    w->defaultConfig(&fresh);
    QByteArray made = cfgBytes(fresh);
    // The stamp says when each was made; the descriptor part is the
    // controller's own.
    read.replace(0, CfgMap::BlockOffset + CfgMap::StampSize, made.left(CfgMap::BlockOffset + CfgMap::StampSize));
    QVERIFY2(sameMeaning(read, made), qPrintable(differences(read, made)));
    QCOMPARE(w->close(), true);
    QCOMPARE(boxes.texts, QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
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
    harness::EmuPort port;
    harness::prepareForTasks(port);
    AllBoxes boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    Leftover leftover{guard};
    w->setLinkPort(&port);
    QVERIFY(readStartImage(w, port));
    w->setMode(mode);
    for (int id : settingsWindowIds()) {
        w->slWinOpen(id);
        WWinSub *opened = w->window(id);
        // Every kind opens by its id, whatever the mode's tree shows.
        QVERIFY2(opened, qPrintable(QString::number(id, 16)));
        const QString title = opened->windowTitle() + QStringLiteral(" (%1)").arg(id, 0, 16);
        const QByteArray before = recordOf(w);
        // The board window's one button, "Закрыть", stores its text.
        QPushButton *save = buttonOf(opened, QStringLiteral("Сохранить"));
        if (!save)
            save = buttonOf(opened, QStringLiteral("Закрыть"));
        QVERIFY2(save, qPrintable(title));
        save->click();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(title + ": " + boxes.texts.join(QLatin1String("; "))));
        QVERIFY2(!w->window(id), qPrintable(title + " stayed open"));
        const QByteArray after = recordOf(w);
        QVERIFY2(sameMeaning(before, after), qPrintable(title + " changed " + differences(before, after)));
    }
    QCOMPARE(w->close(), true);
    QCOMPARE(boxes.texts, QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TstStartImage)
#include "tst_startimage.moc"
