#include "app/tmodalscope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {
// The owners of the loops that run, innermost last. An owner deleted anyway
// stays counted (as null) until its scope ends.
QList<QPointer<QWidget>> &owners()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

int depth = 0;

TModalHook &hook()
{
    static TModalHook h;
    return h;
}

// Hands `r` to the hook; true when the hook answered. `finished` is set
// when the dialog of the request was ended while the hook ran.
bool askHook(TModalRequest &r, bool *finished = nullptr)
{
    if (!hook())
        return false;
    QMetaObject::Connection watch;
    if (r.dialog && finished)
        watch = QObject::connect(r.dialog, &QDialog::finished, r.dialog, [finished]() { *finished = true; });
    const bool answered = hook()(r);
    if (watch)
        QObject::disconnect(watch);
    return answered;
}

// The suffix a save dialog gives a name typed without one: that of the
// filter's first pattern ("*.pcap"); none for a pattern of any name ("*",
// "*.*").
QString filterSuffix(const QString &filter)
{
    QString patterns = filter;
    const int open = filter.lastIndexOf(QLatin1Char('('));
    const int close = filter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        patterns = filter.mid(open + 1, close - open - 1);
    const QString first = patterns.simplified().section(QLatin1Char(' '), 0, 0);
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString suffix = first.mid(2);
    for (const QChar c : suffix)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            return QString();
    return suffix;
}

bool inside(const QWidget *w, const QWidget *outer)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p == outer)
            return true;
    return false;
}
} // namespace

TModalScope::TModalScope(QWidget *owner)
{
    ++depth;
    owners().append(owner);
}

TModalScope::~TModalScope()
{
    owners().removeLast();
    if (--depth == 0)
        notifier()->idle();
}

bool TModalScope::active()
{
    return depth > 0;
}

bool TModalScope::runsIn(const QWidget *w)
{
    if (!w)
        return false;
    for (const QPointer<QWidget> &owner : qAsConst(owners()))
        if (owner && inside(owner, w))
            return true;
    return false;
}

void TModalScope::endDialogs(const QWidget *w)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    QList<QPointer<QDialog>> found;
    for (QWidget *top : windows) {
        QDialog *d = qobject_cast<QDialog *>(top);
        if (d && d->isVisible() && d->isModal() && (!w || inside(d->parentWidget(), w)))
            found.append(d);
    }
    for (const QPointer<QDialog> &d : qAsConst(found))
        if (d)
            d->reject();
}

TModalNotifier *TModalScope::notifier()
{
    // Lives as long as the process; never deleted, so that no window's
    // connection to it outlives it.
    static TModalNotifier *n = new TModalNotifier();
    return n;
}

void setModalHook(TModalHook hook)
{
    ::hook() = std::move(hook);
}

QAbstractButton *runModalBox(QWidget *owner, QMessageBox *box)
{
    TModalScope scope(owner);
    TModalRequest r;
    r.kind = TModalRequest::Box;
    r.owner = owner;
    r.dialog = box;
    bool closed = false;
    if (askHook(r, &closed)) {
        // A box the program closes meanwhile is left unanswered, as exec()
        // returns it.
        if (closed)
            return nullptr;
        return r.button ? r.button : box->defaultButton();
    }
    box->exec();
    return box->clickedButton();
}

int runModalDialog(QWidget *owner, QDialog *dialog)
{
    TModalScope scope(owner);
    TModalRequest r;
    r.kind = TModalRequest::Dialog;
    r.owner = owner;
    r.dialog = dialog;
    r.result = QDialog::Rejected;
    bool ended = false;
    if (askHook(r, &ended))
        return ended ? dialog->result() : r.result;
    return dialog->exec();
}

QString askFileName(QWidget *owner, TFileAsk mode, const QString &caption, const QString &start,
                    const QStringList &filters, QString *selectedFilter)
{
    TModalScope scope(owner);
    TModalRequest r;
    r.kind = TModalRequest::File;
    r.owner = owner;
    r.save = mode == TFileAsk::Save;
    r.caption = caption;
    r.start = start;
    r.filters = filters;
    r.selectedFilter = selectedFilter && !selectedFilter->isEmpty() ? *selectedFilter : filters.value(0);
    if (askHook(r)) {
        if (selectedFilter)
            *selectedFilter = r.selectedFilter;
        return r.fileName;
    }
    const QString filter = filters.join(QStringLiteral(";;"));
    if (!r.save)
        return QFileDialog::getOpenFileName(owner, caption, start, filter, selectedFilter);
    // The dialog completes a name typed without a suffix with the chosen
    // filter's, so that its own question about replacing a file names the
    // file that will be written. Qt's own dialog, not the desktop's: a
    // desktop dialog asks about the name as typed and has the suffix added
    // only after it closed, so a file with the full name would be replaced
    // unasked.
    QPointer<QFileDialog> dialog = new QFileDialog(owner, caption, start, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectNameFilter(r.selectedFilter);
    dialog->setDefaultSuffix(filterSuffix(dialog->selectedNameFilter()));
    QFileDialog *d = dialog;
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString &chosen) {
        d->setDefaultSuffix(filterSuffix(chosen));
    });
    const int result = dialog->exec();
    if (!dialog)
        return QString(); // gone with its owner
    QString name;
    if (result == QDialog::Accepted) {
        name = dialog->selectedFiles().value(0);
        if (selectedFilter)
            *selectedFilter = dialog->selectedNameFilter();
    }
    delete dialog;
    return name;
}

bool confirmReplace(QWidget *owner, const QString &asked, const QString &final)
{
    const QFileInfo target(final);
    if (QDir::cleanPath(QFileInfo(asked).absoluteFilePath()) == QDir::cleanPath(target.absoluteFilePath()))
        return true;
    if (!target.exists() && !target.isSymLink())
        return true;
    const QString title = owner ? owner->window()->windowTitle() : QString();
    QMessageBox box(QMessageBox::Question, title,
                    QObject::tr("Файл") + QStringLiteral(" ") + QDir::toNativeSeparators(final) + QStringLiteral(" ")
                        + QObject::tr("уже существует. Заменить ?"),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setButtonText(QMessageBox::Yes, QObject::tr("Да"));
    box.setButtonText(QMessageBox::No, QObject::tr("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    QAbstractButton *answer = runModalBox(owner, &box);
    return answer && answer == box.button(QMessageBox::Yes);
}
