#ifndef PORTOPERATOR_H
#define PORTOPERATOR_H

#include <QtGlobal>

class MyComboBox;
class QLineEdit;
class QWidget;

// The operator rows shared by the GM control panel and the microphone
// terminal pages: operator name (UTF-16, 16 units) and bits 0-11 of the mode
// word (work mode, audio mode, headset type, microphone signal control).
struct PortOperatorRows
{
    QLineEdit *name = nullptr;
    MyComboBox *work = nullptr;
    MyComboBox *audio = nullptr;
    MyComboBox *headset = nullptr;
    MyComboBox *mic = nullptr;

    // The five rows on a 0.7 / 0.3 page grid.
    void build(QWidget *grid);
    void load(const quint8 *name16, quint16 modeWord);
    // Writes the name; returns bits 0-11 of the mode word.
    quint16 store(quint8 *name16) const;
    void setDefault();
};

#endif // PORTOPERATOR_H
