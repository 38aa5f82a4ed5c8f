/*
 * Builds the about window once, in the constructor: a grid with the logo beside three lines of
 * text, a caption across both columns, then a separator and a button row as the foot. The version
 * text is put together from the constants below, the date by a static helper that turns the build
 * stamp around and needs no window. After construction the window reacts to one thing of its own,
 * the button, whose click goes to slQuit.
 */
#include "app/winfo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "z740buildstamp.h"

namespace {
const int VersionMajor = 1;
const int VersionMinor = 1;
const int VersionPatch = 0;
} // namespace

// Drops the time, pads month and day to two digits and reverses the order: "2024-3-7 10:20:30"
// becomes "07.03.2024". Nothing is checked, so an empty stamp gives "00.00.".
QString WInfo::buildDate(const QString &stamp)
{
    const QString date = stamp.section(' ', 0, 0);
    const QString year = date.section('-', 0, 0);
    QString month = date.section('-', 1, 1);
    QString day = date.section('-', 2);
    while (month.size() < 2)
        month.prepend('0');
    while (day.size() < 2)
        day.prepend('0');
    return day + "." + month + "." + year;
}

WInfo::WInfo(QWidget *parent, int winId, int mode)
    : WWinSub(parent, winId, 380, 385)
{
    Q_UNUSED(mode);
    setWindowIcon(QIcon(":/images/info.png"));

    // The window's own vertical box.
    if (QLayout *old = layout())
        delete old;
    // A widget takes a new layout only when it has none, so this one can be set only after the old
    // one is deleted.
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(7, 2, 7, 2);
    box->setSpacing(2);
    box->setAlignment(Qt::AlignCenter);
    setLayout(box);

    QWidget *grid = createGrid(QList<double>() << 0.35 << 0.65);
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    g->setAlignment(Qt::AlignCenter);
    // The rows go below whatever the grid already has. An empty QGridLayout also reports one row,
    // so r is at least 1 and the height loop can start at 1.
    const int r = g->rowCount();
    QLabel *logo = new QLabel(grid);
    logo->setFixedSize(128, 58);
    logo->setFrameShape(QFrame::Box);
    logo->setFrameShadow(QFrame::Plain);
    logo->setPixmap(QPixmap(":/images/logo.png"));
    logo->setScaledContents(true);
    g->addWidget(logo, r, 0, 3, 1);
    g->addWidget(new QLabel(tr("Программное обеспечение") + " " + "Z-740", grid), r, 1, Qt::AlignCenter);
    g->addWidget(new QLabel(tr("Терминал") + " " + "Z-740" + ", " + tr("версия") + " "
                                + QString::number(VersionMajor) + "." + QString::number(VersionMinor) + "."
                                + QString::number(VersionPatch),
                            grid),
                 r + 1, 1, Qt::AlignCenter);
    g->addWidget(new QLabel(tr("Дата") + ": " + buildDate(QStringLiteral(Z740_BUILD_STAMP)), grid), r + 2, 1,
                 Qt::AlignCenter);
    const int last = g->rowCount();
    g->addWidget(new QLabel(tr("Терминал настройки и контроля контроллера Z-740"), grid), last, 0, 1, 2,
                 Qt::AlignCenter);
    for (int row = 1; row <= last; ++row)
        g->setRowMinimumHeight(row, 24);
    addFixedWidget(grid);
    addFoot(separatorLine());

    QWidget *bottom = new QWidget(this);
    QHBoxLayout *h = new QHBoxLayout(bottom);
    h->setContentsMargins(0, 5, 0, 5);
    quit = new QPushButton(tr("Закрыть"), bottom);
    quit->setFixedSize(75, 23);
    h->addWidget(quit, 0, Qt::AlignCenter);
    addFoot(bottom);
    // The window has the natural size of its contents: the size it was
    // built with only gave the header its width.
    setProperty("z740BuiltSize", QSize());

    connect(quit, &QPushButton::clicked, this, &WInfo::slQuit);
}
