/*
 * Gives a tab page the width of its tab widget and a top-aligned layout, into which the derived
 * page puts its finished form.
 */
#include "settings/audio/wdevcodecinppage.h"

#include <QTabWidget>
#include <QVBoxLayout>

WDevCodecInpPage::WDevCodecInpPage(QTabWidget *tabs, int level, quint8 port)
    : QWidget(nullptr), level(level), port(port)
{
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->setAlignment(Qt::AlignTop);
    const QRect r = tabs ? tabs->rect() : QRect();
    setMinimumSize(r.width(), r.height());
    setFixedWidth(r.width());
    setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::ArrowCursor);
    setParent(tabs);
    setLayout(box);
}

void WDevCodecInpPage::placeForm(QWidget *form)
{
    // Pins the height to the size hint, so the form must be complete before this call.
    const int h = form->sizeHint().height();
    form->setMinimumHeight(h);
    form->setMaximumHeight(h);
    QBoxLayout *box = static_cast<QBoxLayout *>(layout());
    box->addWidget(form, 4);
    form->show();
    box->activate();
}
