#include "app/tmodalscope.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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

namespace {
// A name without a suffix of its own gets the filter's.
QString plainRule(const QString &name, const QString &suffix)
{
    if (suffix.isEmpty() || QFileInfo(name).fileName().contains(QLatin1Char('.')))
        return name;
    return name + QLatin1Char('.') + suffix;
}

// Qt's own save dialog, which completes the name by the window's rule as it
// is accepted, before its own check whether the file exists: its question
// names the file that will be written, and only that file.
class TSaveDialog : public QFileDialog
{
public:
    TSaveDialog(QWidget *owner, const QString &caption, const QString &start, const QString &filter,
                TNameRule rule)
        : QFileDialog(owner, caption, start, filter), complete(std::move(rule))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const QString name = files.value(0);
        if (files.size() == 1 && !name.isEmpty() && !QFileInfo(name).isDir()) {
            const QString done = complete(name, filterSuffix(selectedNameFilter()));
            if (done != name) {
                // A file picked in the list stands for itself: the pick goes,
                // and the name field holds the completed name.
                for (QAbstractItemView *view : findChildren<QAbstractItemView *>())
                    if (view->selectionModel() && view->model() && view->model()->inherits("QFileSystemModel"))
                        view->selectionModel()->clear();
                if (QLineEdit *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    field->setText(QDir::toNativeSeparators(done));
            }
        }
        QFileDialog::accept();
    }

private:
    TNameRule complete;
};
} // namespace

QString askFileName(QWidget *owner, TFileAsk mode, const QString &caption, const QString &start,
                    const QStringList &filters, QString *selectedFilter, const TNameRule &rule)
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
    const TNameRule complete = rule ? rule : TNameRule(plainRule);
    // What a save dialog (or what stands in for it) accepted is the name
    // completed; completing it again leaves it so.
    const auto completed = [&](const QString &name, const QString &filter) {
        return r.save && !name.isEmpty() ? complete(name, filterSuffix(filter)) : name;
    };
    if (askHook(r)) {
        if (selectedFilter)
            *selectedFilter = r.selectedFilter;
        return completed(r.fileName, r.selectedFilter);
    }
    const QString filter = filters.join(QStringLiteral(";;"));
    if (!r.save)
        return QFileDialog::getOpenFileName(owner, caption, start, filter, selectedFilter);
    // Qt's own dialog, not the desktop's: a desktop dialog asks about the
    // name as typed, and the name completed after it closed would replace a
    // file unasked.
    QPointer<QFileDialog> dialog = new TSaveDialog(owner, caption, start, filter, complete);
    dialog->selectNameFilter(r.selectedFilter);
    const int result = dialog->exec();
    if (!dialog)
        return QString(); // gone with its owner
    QString name;
    QString chosen;
    if (result == QDialog::Accepted) {
        name = dialog->selectedFiles().value(0);
        chosen = dialog->selectedNameFilter();
        if (selectedFilter)
            *selectedFilter = chosen;
    }
    delete dialog;
    return completed(name, chosen);
}
