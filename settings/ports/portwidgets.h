#ifndef PORTWIDGETS_H
#define PORTWIDGETS_H

#include <QList>
#include <QPair>
#include <QString>

class MyComboBox;
class QWidget;

// An item of a value combo box: stored value and shown text.
using PortChoice = QPair<int, QString>;

// A value combo box of fixed size width x 20 holding `items` in order.
MyComboBox *newPortCombo(QWidget *parent, int width, const QList<PortChoice> &items);
// Column 1's minimum width of a page grid, truncated.
int portColumn1(QWidget *grid);

#endif // PORTWIDGETS_H
