#ifndef TREPORTREPLY_H
#define TREPORTREPLY_H

#include "source/linkheader.h"

#include <QByteArray>

// One statistics reply taken apart: the link header and the payload it
// announces.
struct TReportReply
{
    TLinkHeader header{};
    QByteArray payload;
};

// The checks every statistics window makes on a reply message
// ([status][TLinkHeader][payload]): status 1, a whole header, and a payload at
// least as long as the header's reply length. A longer payload is cut to that
// length. False (and `out` unspecified) when the message is to be dropped.
bool takeReportReply(const QByteArray &msg, TReportReply &out);

#endif // TREPORTREPLY_H
