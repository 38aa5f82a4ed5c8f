#include "tools/wdevtrace.h"

#include "app/textroom.h"
#include "app/tmodalscope.h"
#include "link/tlinkmsg.h"
#include "link/tlinkstate.h"
#include "tools/tstreammsg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

WDevTrace::WDevTrace(QWidget *parent, int winId, TLinkPort *l) : WWinSub(parent, winId, 410, 385), link(l)
{
    receiver.attach(l, winId, this);
    setWindowIcon(QIcon(QStringLiteral(":/images/trace.png")));

    QWidget *main = new QWidget(this);
    QHBoxLayout *box = new QHBoxLayout(main);
    // Off the window's frame, and the display a character from the column.
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(textGap(main));
    display = new QTextEdit(main);
    // Trace lines never need undoing: a history of them would only grow.
    display->setUndoRedoEnabled(false);
    box->addWidget(display);
    lines = new TTraceDisplay(display, this);

    QVBoxLayout *column = new QVBoxLayout();
    column->setSpacing(2);
    column->addWidget(new QLabel(tr("Каналы") + QStringLiteral(":"), main), 0, Qt::AlignHCenter);
    const QString names[TraceChannels] = {tr("Радио") + QStringLiteral(" (RX)"), tr("Радио") + QStringLiteral(" (TX)"),
                                          QStringLiteral("LAN (RX)"), QStringLiteral("LAN (TX)")};
    for (int i = 0; i < TraceChannels; ++i) {
        channelBox[i] = new QCheckBox(names[i], main);
        column->addWidget(channelBox[i], 0, Qt::AlignLeft);
    }
    column->addWidget(new QLabel(tr("Вывод") + QStringLiteral(":"), main), 0, Qt::AlignHCenter);
    fileBox = new QCheckBox(tr("Файл"), main);
    displayBox = new QCheckBox(tr("Дисплей"), main);
    column->addWidget(fileBox, 0, Qt::AlignLeft);
    column->addWidget(displayBox, 0, Qt::AlignLeft);
    startButton = new QPushButton(tr("Старт"), main);
    startButton->setCheckable(true);
    resetButton = new QPushButton(tr("Сброс"), main);
    closeButton = new QPushButton(tr("Закрыть"), main);
    for (QPushButton *b : {startButton, resetButton, closeButton}) {
        b->setFixedSize(75, 23);
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    column->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    box->addLayout(column);
    setWidget(main);

    connect(channelBox[TraceBusRx], &QCheckBox::toggled, this, &WDevTrace::slBusRxd);
    connect(channelBox[TraceBusTx], &QCheckBox::toggled, this, &WDevTrace::slBusTxd);
    connect(channelBox[TraceLanRx], &QCheckBox::toggled, this, &WDevTrace::slLinkRxd);
    connect(channelBox[TraceLanTx], &QCheckBox::toggled, this, &WDevTrace::slLinkTxd);
    connect(fileBox, &QCheckBox::toggled, this, &WDevTrace::slSave);
    connect(startButton, &QPushButton::toggled, this, &WDevTrace::slRun);
    connect(resetButton, &QPushButton::clicked, this, &WDevTrace::slRst);
    connect(closeButton, &QPushButton::clicked, this, &WDevTrace::slQuit);

    display->clear();
    if (TLinkState *state = l ? l->stateNotifier() : nullptr)
        connect(state, &TLinkState::sgConnect, this, &WDevTrace::slConnect);
    slConnect();
}

WDevTrace::~WDevTrace() = default;

void WDevTrace::slConnect()
{
    const bool up = link && link->isConnected();
    startButton->setEnabled(up);
    if (up)
        return;
    // A lost link ends the trace: the buttons show it.
    if (startButton->isChecked())
        startButton->setChecked(false);
    else
        slRun(false);
}

void WDevTrace::slRun(bool on)
{
    for (int i = 0; i < TraceChannels; ++i)
        if (mask & (1u << i))
            sendSwitch(i, on);
    if (on) {
        startButton->setText(tr("Стоп"));
    } else {
        startButton->setText(tr("Старт"));
        // Unticking the box closes the file; so does this, when the box
        // was unticked already.
        fileBox->setChecked(false);
        file.close();
    }
}

void WDevTrace::slRst()
{
    lines->clear();
}

void WDevTrace::setChannel(int channel, bool on)
{
    if (on)
        mask = quint8(mask | (1u << channel));
    else
        mask = quint8(mask & ~(1u << channel));
    if (startButton->isChecked())
        sendSwitch(channel, on);
}

void WDevTrace::slBusRxd(bool on)
{
    setChannel(TraceBusRx, on);
}

void WDevTrace::slBusTxd(bool on)
{
    setChannel(TraceBusTx, on);
}

void WDevTrace::slLinkRxd(bool on)
{
    setChannel(TraceLanRx, on);
}

void WDevTrace::slLinkTxd(bool on)
{
    setChannel(TraceLanTx, on);
}

void WDevTrace::sendSwitch(int channel, bool on)
{
    // A link that is down carries nothing; the controller's end of the
    // trace went with it.
    if (!link || !link->isConnected())
        return;
    const quint8 b = on ? 1 : 0;
    link->request(winId, LinkModTrace, TraceSwitch, quint8(channel), 1, 0, &b, true);
}

void WDevTrace::dropFile()
{
    file.close();
    const QSignalBlocker block(fileBox);
    fileBox->setChecked(false);
}

void WDevTrace::slSave(bool on)
{
    file.close();
    const quint32 ask = ++fileAsks;
    if (!on)
        return;
    const QString pcapFilter = QStringLiteral("PCAP ") + tr("файл") + QStringLiteral(" (*.pcap)");
    const QString textFilter = tr("текстовый файл") + QStringLiteral(" (*.txt)");
    // A name of neither kind gets the suffix of the filter chosen, so that
    // the filter decides its format; the dialog completes it before it asks
    // about replacing a file, so it asks about this one.
    const auto traceName = [](const QString &typed, const QString &suffix) {
        return TTraceFile::kindOf(typed) != TTraceFile::None || suffix.isEmpty() ? typed
                                                                                  : typed + QLatin1Char('.') + suffix;
    };
    const QString name = askFileName(this, TFileAsk::Save, tr("Сохранить файл трассировки как"), QString(),
                                     QStringList() << pcapFilter << textFilter, nullptr, traceName);
    // While the dialog was open the link may have stopped the trace and
    // taken the box back, or the box changed again: what it shows now
    // counts, and the name chosen here then opens nothing.
    if (ask != fileAsks || !fileBox->isChecked())
        return;
    if (name.isEmpty()) {
        dropFile();
        return;
    }
    if (!file.open(name)) {
        const QString reason = file.errorString();
        const QString text = tr("Файл") + QStringLiteral(" ") + name + QStringLiteral(" ") + tr("не удалось открыть")
                             + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + QStringLiteral(".");
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        runModalBox(this, &box);
        if (ask == fileAsks)
            dropFile();
        return;
    }
    radioSkipNoted = false;
}

void WDevTrace::readData(QByteArray &msg)
{
    if (!startButton->isChecked())
        return;
    TLinkHeader h;
    if (!takeTraceFrame(msg, mask, h))
        return;
    const QByteArray frame = msg.mid(1 + LinkHeaderSize);
    const QDateTime now = frameTime();
    // The display makes the lines it shows itself: a busy channel gives it
    // more frames than it shows.
    if (displayBox->isChecked())
        lines->add(now.time(), h.index, frame);
    if (!file.isOpen())
        return;
    const QString line = file.kind() == TTraceFile::Text ? traceLine(now.time(), h.index, frame) : QString();
    const QString name = file.fileName();
    switch (file.write(h.index, frame, now, line)) {
    case TTraceFile::Written:
        break;
    case TTraceFile::Skipped:
        if (!radioSkipNoted) {
            radioSkipNoted = true;
            emit sgLog(tr("Кадры радиопорта не записываются в файл pcap") + QStringLiteral(": ") + name);
        }
        break;
    case TTraceFile::Failed:
        emit sgLog(tr("Файл") + QStringLiteral(" ") + name + QStringLiteral(" ") + tr("не удалось записать."));
        dropFile();
        break;
    }
}

QDateTime WDevTrace::frameTime()
{
    // The time-zone rules are asked once a second, not for every frame of a
    // busy channel: each asking looks at the zone files again.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (!offsetClock.isValid() || offsetClock.elapsed() >= 1000) {
        utcOffset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        offsetClock.start();
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, utcOffset);
}

void WDevTrace::detach()
{
    slRun(false);
    file.close();
    receiver.release();
    if (TLinkState *state = link ? link->stateNotifier() : nullptr)
        disconnect(state, nullptr, this, nullptr);
    link = TLinkPortPtr();
}
