/*
 * Holds the display texts for connector contacts, TCP states and RNDIS states, and turns a numeric
 * index or code into its text. The position in an array is the code, so inserting or reordering
 * entries changes what later codes show. The look-up functions test the range first and give a
 * fallback text outside it.
 */
#include "source/tables.h"

// Even and odd indexes run through two separate rows of contacts: index 2 gives "4" and index 3
// gives "17".
const QString connectorPins[8] = {
    QStringLiteral("3"), QStringLiteral("16"), QStringLiteral("4"), QStringLiteral("17"),
    QStringLiteral("5"), QStringLiteral("18"), QStringLiteral("6"), QStringLiteral("19"),
};

const QString tcpStateNames[10] = {
    QStringLiteral("Listen"),    QStringLiteral("SynSent"),  QStringLiteral("MacBound"),
    QStringLiteral("SynRecv"),   QStringLiteral("Connected"), QStringLiteral("FinWait1"),
    QStringLiteral("FinWait2"),  QStringLiteral("CloseWait"), QStringLiteral("LastAck"),
    QStringLiteral("Close"),
};

const QString rndisStateNames[15] = {
    QStringLiteral("Init"),
    QStringLiteral("QueryList"),
    QStringLiteral("QueryPhysicalMedium"),
    QStringLiteral("QueryMaxFrameSize"),
    QStringLiteral("QueryLinkSpeed"),
    QStringLiteral("QueryMediaConnSts"),
    QStringLiteral("QueryMaxListSize"),
    QStringLiteral("QueryCurrentAddr"),
    QStringLiteral("QueryPermanentAddr"),
    QStringLiteral("QueryMaxTotalSize"),
    QStringLiteral("SetCurrenPktFlt_1"),
    QStringLiteral("enumDevRndis_SetCurrenPktFlt_2"),
    QStringLiteral("SetMulticastList"),
    QStringLiteral("SetCurrenPktFlt_3"),
    QStringLiteral("READY"),
};

QString connectorPin(int index)
{
    // The limit comes from the array itself, 8 here, and the cast to int keeps the comparison
    // signed.
    if (index < 0 || index >= int(sizeof connectorPins / sizeof connectorPins[0]))
        return QString();
    return connectorPins[index];
}

QString tcpStateName(int code)
{
    if (code < 0 || code >= int(sizeof tcpStateNames / sizeof tcpStateNames[0]))
        return QStringLiteral("Error");
    return tcpStateNames[code];
}

QString rndisStateName(int code)
{
    if (code < 0 || code >= int(sizeof rndisStateNames / sizeof rndisStateNames[0]))
        return QStringLiteral("-");
    return rndisStateNames[code];
}
