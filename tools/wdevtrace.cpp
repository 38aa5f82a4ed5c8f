#include "tools/wdevtrace.h"

#include "link/tlink.h"
#include "link/tlinkmsg.h"
#include "tools/tstreammsg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

WDevTrace::WDevTrace(QWidget *parent, int winId, TLink *l) : WWinSub(parent, winId, 410, 385), link(l)
{
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    setWindowIcon(QIcon(QStringLiteral(":/images/trace.png")));

    QWidget *main = new QWidget(this);
    QHBoxLayout *box = new QHBoxLayout(main);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    display = new QTextEdit(main);
    // Trace lines never need undoing: a history of them would only grow.
    display->setUndoRedoEnabled(false);
    box->addWidget(display);
    displayTimer = new QTimer(this);
    displayTimer->setSingleShot(true);
    displayTimer->setInterval(DisplayDelayMs);
    connect(displayTimer, &QTimer::timeout, this, [this] { flushDisplay(); });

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

    connect(channelBox[TraceBusRx], SIGNAL(toggled(bool)), this, SLOT(slBusRxd(bool)));
    connect(channelBox[TraceBusTx], SIGNAL(toggled(bool)), this, SLOT(slBusTxd(bool)));
    connect(channelBox[TraceLanRx], SIGNAL(toggled(bool)), this, SLOT(slLinkRxd(bool)));
    connect(channelBox[TraceLanTx], SIGNAL(toggled(bool)), this, SLOT(slLinkTxd(bool)));
    connect(fileBox, SIGNAL(toggled(bool)), this, SLOT(slSave(bool)));
    connect(startButton, SIGNAL(toggled(bool)), this, SLOT(slRun(bool)));
    connect(resetButton, SIGNAL(clicked()), this, SLOT(slRst()));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(slQuit()));

    display->clear();
    if (link)
        connect(link, SIGNAL(sgConnect()), this, SLOT(slConnect()));
    slConnect();
}

WDevTrace::~WDevTrace()
{
    if (registered && link)
        link->removeReceiver(winId);
}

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
        fileBox->setChecked(false);
    }
}

void WDevTrace::slRst()
{
    pendingLines.clear();
    displayTimer->stop();
    display->clear();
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
    if (!link)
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
    if (!on)
        return;
    const QString filter = QStringLiteral("PCAP ") + tr("файл") + QStringLiteral(" (*.pcap);;") + tr("текстовый файл")
                           + QStringLiteral(" (*.txt)");
    const QString name = QFileDialog::getSaveFileName(this, tr("Сохранить файл трассировки как"), QString(), filter);
    if (name.isEmpty()) {
        dropFile();
        return;
    }
    if (!file.open(name)) {
        QMessageBox::warning(this, windowTitle(),
                             tr("Файл") + QStringLiteral(" ") + name + QStringLiteral(" ") + tr("не удалось открыть."),
                             QMessageBox::Ok);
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
    const QDateTime now = QDateTime::currentDateTime();
    // The text line only where it goes: on screen or into a text file.
    const bool shown = displayBox->isChecked();
    const bool textFile = file.isOpen() && file.kind() == TTraceFile::Text;
    const QString line = shown || textFile ? traceLine(now.time(), h.index, frame) : QString();
    if (shown)
        showLine(line);
    if (!file.isOpen())
        return;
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

void WDevTrace::showLine(const QString &line)
{
    pendingLines.append(line);
    // More than the display keeps: the oldest would only be dropped again.
    if (pendingLines.size() > MaxLines)
        pendingLines.removeFirst();
    if (!displayTimer->isActive())
        displayTimer->start();
}

void WDevTrace::flushDisplay()
{
    if (pendingLines.isEmpty())
        return;
    // Newest first, each line its own paragraph, in one insertion at the top.
    QString text;
    int size = 0;
    for (const QString &l : qAsConst(pendingLines))
        size += l.size() + 1;
    text.reserve(size);
    for (int i = pendingLines.size() - 1; i >= 0; --i) {
        text += pendingLines.at(i);
        text += QLatin1Char('\r');
    }
    pendingLines.clear();
    display->moveCursor(QTextCursor::Start);
    display->insertPlainText(text);
    QTextDocument *doc = display->document();
    // Lines and the empty paragraph that ends the document.
    if (doc->blockCount() <= MaxLines + 1)
        return;
    QTextCursor oldest(doc->findBlockByNumber(MaxLines));
    oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void WDevTrace::detach()
{
    slRun(false);
    file.close();
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
    if (link)
        disconnect(link, nullptr, this, nullptr);
    link = nullptr;
}
