#include "settings/common/wsettingsform.h"

#include "app/textroom.h"
#include "app/tfitscroll.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

QWidget *createFormGrid(QWidget *parent, int width, const QVector<double> &ratios)
{
    QWidget *grid = new QWidget(parent);
    grid->setFixedWidth(width);
    QGridLayout *g = new QGridLayout(grid);
    g->setContentsMargins(2, 2, 2, 2);
    // A caption and its field a character apart.
    g->setHorizontalSpacing(textGap(grid));
    g->setVerticalSpacing(5);
    for (int i = 0; i < ratios.size(); ++i)
        g->setColumnMinimumWidth(i, int(width * ratios.at(i)));
    return grid;
}

QFrame *createFormLine(QWidget *parent)
{
    QFrame *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget *createButtonRow(QWidget *parent, int windowWidth, SettingsButtons *out)
{
    QWidget *row = new QWidget(parent);
    QVBoxLayout *v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, 0);
    // The line spans the row and the spacings share what the row gets beyond
    // its own width: a widened window widens the row (followWindowWidth),
    // and the line follows with the buttons kept in the middle.
    QFrame *line = createFormLine(row);
    line->setFixedHeight(2);
    v->addWidget(line);
    QHBoxLayout *h = new QHBoxLayout();
    h->setContentsMargins(0, 0, 0, 0);
    v->addLayout(h);
    const int space = (windowWidth - 40 - 225) / 2;
    h->addItem(new QSpacerItem(space, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    SettingsButtons b;
    b.reset = new QPushButton(QCoreApplication::translate("WWinSub", "Сброс"), row);
    b.save = new QPushButton(QCoreApplication::translate("WWinSub", "Сохранить"), row);
    b.quit = new QPushButton(QCoreApplication::translate("WWinSub", "Закрыть"), row);
    for (QPushButton *p : {b.reset, b.save, b.quit}) {
        p->setFixedSize(75, 23);
        p->setAutoDefault(false);
        h->addWidget(p);
    }
    h->addItem(new QSpacerItem(space, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The line as wide as the window less 40 pixels; in a narrower window
    // the row is as narrow as its buttons side by side.
    row->setFixedSize(row->sizeHint().expandedTo(QSize(windowWidth - 40, 0)));
    followWindowWidth(row);
    if (out)
        *out = b;
    return row;
}

QWidget *createFormBody(QWidget *parent, const QList<QWidget *> &sections, QWidget *buttonRow)
{
    QWidget *body = new QWidget(parent);
    QVBoxLayout *v = new QVBoxLayout(body);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    // The sections in a column that scrolls where the window is smaller
    // than it; the button row below it stays in view.
    QWidget *column = new QWidget();
    QVBoxLayout *c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QWidget *s : sections) {
        s->setFixedHeight(s->sizeHint().height());
        s->setParent(column);
        c->addWidget(s, 0, Qt::AlignHCenter);
    }
    v->addWidget(new TFitScroll(column, body), 1);
    buttonRow->setParent(body);
    v->addWidget(buttonRow, 0, Qt::AlignHCenter);
    return body;
}
