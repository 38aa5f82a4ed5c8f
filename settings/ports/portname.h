#ifndef PORTNAME_H
#define PORTNAME_H

#include <QtGlobal>

class QLineEdit;
class QWidget;

// The name boxes of the port pages: a line edit of at most `maxLen`
// characters over a UTF-16 field of `units` code units.
QLineEdit *newPortNameEdit(QWidget *parent, int width, int maxLen);
void loadPortName(QLineEdit *edit, const quint8 *field, quint16 units);
void storePortName(const QLineEdit *edit, quint8 *field, quint16 units);

// The radio model number every parameter page writes (12 Latin-1 bytes, no
// terminating zero).
void storeRadioModelNumber(quint8 *field);

#endif // PORTNAME_H
