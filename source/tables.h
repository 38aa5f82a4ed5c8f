#ifndef TABLES_H
#define TABLES_H

#include <QString>

// Constant tables of texts shown by windows of several parts of the program.

// Contact numbers of the radio port connector by contact index 0-7.
extern const QString connectorPins[8];

// Names of the states of a controller TCP connection by state code 0-9.
extern const QString tcpStateNames[10];

// States of the controller's RNDIS (USB network) driver by state code 0-14.
extern const QString rndisStateNames[15];

// Bounded look-ups: "Error" for a TCP state code outside 0-9, "-" for an RNDIS
// state code outside 0-14, an empty text for a contact index outside 0-7.
QString connectorPin(int index);
QString tcpStateName(int code);
QString rndisStateName(int code);

#endif // TABLES_H
