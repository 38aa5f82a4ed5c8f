#ifndef INPUTSNAPSHOT_H
#define INPUTSNAPSHOT_H

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

// What the inputs inside a widget show, kept to tell later whether the user
// has changed any of them: the choice of combo boxes, the text of spin boxes,
// line edits and text edits, the state of checkable buttons (check boxes,
// radio buttons) and checkable group boxes, the position of sliders and dials
// and the contents of item views. Push buttons and scroll bars are no inputs,
// nor is an input marked with markNotStored().
class TInputSnapshot
{
public:
    // Nothing taken: shows() is true for any widget.
    TInputSnapshot() = default;
    explicit TInputSnapshot(const QWidget *root);

    // Whether the inputs inside `root` show what they showed when the
    // snapshot was taken. While the same inputs are there, each must show
    // what it showed; once inputs have gone and others come (a page built
    // anew), the inputs in their order must show what those in their order
    // showed.
    bool shows(const QWidget *root) const;
    bool isTaken() const { return taken; }

private:
    struct Entry
    {
        QPointer<const QWidget> input;
        QStringList value; // the kind of input first
    };
    static QVector<Entry> take(const QWidget *root);

    QVector<Entry> entries;
    bool taken = false;
};

// Marks an input that changes only how its window shows things (a password
// shown in clear, a text made editable), not what the window stores.
void markNotStored(QWidget *input);

#endif // INPUTSNAPSHOT_H
