#include "reports/common/wreportpoll.h"

#include "app/tfitscroll.h"
#include "link/tlinkstate.h"
#include "reports/common/treportreply.h"
#include "reports/common/treportview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

WReportPoll::WReportPoll(QWidget *parent, int winId, TLinkPort *link, int mode, const Params &params)
    : WWinSub(parent, winId, 410, 385), link(link), mode(mode), params(params)
{
    timer = new QTimer(this);
    receiver.attach(link, winId, this);
    timer->stop();
    timer->setInterval(params.interval);
    setWindowIcon(QIcon(QStringLiteral(":/images/report.png")));

    buildLayout();

    connect(btReset, &QPushButton::clicked, this, &WReportPoll::slReset);
    connect(btClose, &QPushButton::clicked, this, &WReportPoll::slQuit);
    connect(btStart, &QPushButton::toggled, this, &WReportPoll::slRun);
    connect(timer, &QTimer::timeout, this, &WReportPoll::slTmr);
    if (TLinkState *state = link ? link->stateNotifier() : nullptr) {
        if (params.source == Terminal)
            connect(state, &TLinkState::sgRun, this, &WReportPoll::slConnect);
        else
            connect(state, &TLinkState::sgConnect, this, &WReportPoll::slConnect);
    }
    slConnect();
}

WReportPoll::~WReportPoll()
{
    // The pages went in detach(), and with them the registration; a link
    // deleted before the window took that with it.
    for (TReportView *page : qAsConst(pages))
        delete page->widget();
}

void WReportPoll::buildLayout()
{
    delete layout();
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(7, 5, 7, 5);
    box->setSpacing(2);
    box->setAlignment(Qt::AlignCenter);

    // The button bar first: the tab widget's height depends on it.
    bar = new QWidget(this);
    QVBoxLayout *barBox = new QVBoxLayout(bar);
    barBox->setContentsMargins(0, 0, 0, 0);
    QFrame *line = new QFrame(bar);
    line->setGeometry(0, 0, contentsRect().width() - 40, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    barBox->addWidget(line, 128);

    // 72 pixels free on each side of the buttons where the window has the
    // room; in a narrower window the buttons keep side by side, in view.
    QHBoxLayout *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(72, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    btStart = new QPushButton(tr("Старт"), bar);
    btStart->setCheckable(true);
    btReset = new QPushButton(tr("Сброс"), bar);
    btClose = new QPushButton(tr("Закрыть"), bar);
    for (QPushButton *b : {btStart, btReset, btClose}) {
        b->setFixedSize(75, 23);
        row->addWidget(b, 128);
    }
    row->addItem(new QSpacerItem(72, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    // The line follows the window's width; the buttons stay in its middle.
    barBox->addLayout(row);
    barBox->setAlignment(row, Qt::AlignHCenter);
    bar->setContentsMargins(0, 0, 0, 0);
    const QSize hint = bar->sizeHint();
    bar->setMinimumSize(barBox->totalMinimumSize().width(), hint.height());
    bar->setMaximumSize(QWIDGETSIZE_MAX, hint.height());
    bar->resize(hint);
    bar->setCursor(Qt::ArrowCursor);

    tabs = new QTabWidget(this);
    tabs->setTabShape(QTabWidget::Triangular);
    tabs->setDocumentMode(true);
    tabs->setCursor(Qt::ArrowCursor);
    const QMargins m = box->contentsMargins();
    tabs->setMinimumSize(contentsRect().width() - 30,
                         int(345 - (m.top() + m.bottom() + box->spacing()) - bar->height()));
    keepBuiltMinimum(tabs);

    // Where the window is smaller than the tab widget's least size, the tab
    // widget scrolls; the button bar stays in view.
    box->addWidget(new TFitScroll(tabs, this), 4);
    box->addWidget(bar, 132);
    setLayout(box);
}

bool WReportPoll::linkReady() const
{
    if (!link)
        return false;
    return params.source == Terminal ? link->isOpen() : link->isConnected();
}

bool WReportPoll::isPolling() const
{
    return btStart->isChecked() && timer->isActive();
}

int WReportPoll::pollInterval() const
{
    return timer->interval();
}

void WReportPoll::setPollInterval(int ms)
{
    timer->setInterval(ms);
}

void WReportPoll::slConnect()
{
    const bool ready = linkReady();
    btStart->setEnabled(ready);
    if (!ready)
        slRun(false);
}

void WReportPoll::slRun(bool on)
{
    if (on) {
        timer->start();
        btStart->setText(tr("Cтоп"));
        slTmr();
        return;
    }
    timer->stop();
    btStart->setChecked(false);
    btStart->setText(tr("Cтарт"));
}

void WReportPoll::slTmr()
{
    if (!btStart->isChecked())
        return;
    if (freshTicks > 0)
        --freshTicks;
    poll();
}

void WReportPoll::slReset()
{
    if (!btStart->isChecked())
        return;
    resetRequests();
    fitFresh();
    slTmr();
}

void WReportPoll::fitFresh()
{
    // The replies of this tick and the next.
    freshTicks = 2;
}

void WReportPoll::poll()
{
    for (const TReportRequest &r : qAsConst(pollList))
        request(r);
}

void WReportPoll::resetRequests()
{
    for (const TReportRequest &r : qAsConst(resetList))
        request(r);
}

void WReportPoll::request(const TReportRequest &r)
{
    TLinkPort *port = link.get();
    if (!port || r.data.size() > LinkMaxPayload)
        return;
    const quint16 len = quint16(r.data.size());
    const void *data = len ? r.data.constData() : nullptr;
    if (params.source == Terminal)
        port->requestLink(winId, r.code, r.command, r.index, len, 0, data);
    else
        port->request(winId, r.code, r.command, r.index, len, 0, data, true);
}

void WReportPoll::request(quint8 code, quint8 command, quint8 index, const QByteArray &data)
{
    TReportRequest r;
    r.code = code;
    r.command = command;
    r.index = index;
    r.data = data;
    request(r);
}

bool WReportPoll::replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key)
{
    Q_UNUSED(payload);
    key = header.kind;
    return true;
}

void WReportPoll::readData(QByteArray &msg)
{
    TReportReply reply;
    if (!takeReportReply(msg, reply))
        return;
    if (params.code >= 0 && reply.header.module != params.code)
        return;
    if (params.dropEmpty && reply.payload.isEmpty())
        return;
    quint32 key = 0;
    if (!replyKey(reply.header, reply.payload, key))
        return;
    TReportView *page = pageFor(key);
    if (!page)
        return;
    page->setReport(reply.payload);
    // A value or a row that came with the record may need more room, or
    // less.
    followPage(page->widget());
}

void WReportPoll::followPage(QWidget *w)
{
    if (w)
        fitPage(w);
    fitContents();
}

TReportView *WReportPoll::pageFor(quint32 key)
{
    if (TReportView *page = pages.value(key, nullptr))
        return page;
    TReportView *page = newPage(key);
    if (!page)
        return nullptr;
    pages.insert(key, page);
    QWidget *w = page->widget();
    // A page is made as tall as the whole tab widget, but it is shown below
    // the tab bar: it asks for the height its contents need, and the window
    // grows when they need more than it has.
    w->setMinimumHeight(0);
    if (params.growth == FitOnNewPage)
        w->adjustSize();
    fitPage(w);
    tabs->addTab(w, w->objectName());
    fitContents();
    return page;
}

void WReportPoll::fitPage(QWidget *w)
{
    // Children before their parent: a grid made as wide as the page widens
    // the page in turn. The shown widgets that hold others are looked
    // into, those of a scrolling view included (its viewport has no layout).
    for (QObject *o : w->children()) {
        QWidget *c = o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
        if (c && !c->isHidden() && !c->isWindow() && (c->layout() || !c->children().isEmpty()))
            fitPage(c);
    }
    const QSize need = w->layout() ? w->layout()->totalMinimumSize() : QSize();
    if (need.width() > w->maximumWidth())
        w->setMaximumWidth(need.width());
    if (need.height() > w->maximumHeight())
        w->setMaximumHeight(need.height());
    // A minimum set by hand hides the layout's own.
    if (w->minimumWidth() > 0 && w->minimumWidth() < need.width())
        w->setMinimumWidth(need.width());
    if (w->minimumHeight() > 0 && w->minimumHeight() < need.height())
        w->setMinimumHeight(need.height());
}

void WReportPoll::fitContents()
{
    // The tab widget holds every tab in view where the area has the room
    // (its tab bar scrolls where not) and the window follows what its shown
    // page holds now, from the size the user gave it if any: growing for a
    // reply that needs more, never shrinking back for one that needs less,
    // but after "Сброс" and a new set of pages.
    if (freshTicks > 0)
        fitToContents();
    else
        growToContents();
}

void WReportPoll::clearPages()
{
    fitFresh();
    tabs->clear();
    const QList<TReportView *> old = pages.values();
    pages.clear();
    for (TReportView *page : old)
        delete page->widget();
}

void WReportPoll::detach()
{
    receiver.release();
    slRun(false);
    clearPages();
}
