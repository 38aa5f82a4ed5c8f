/*
 * Splits a reply into header and payload from front to back, making each length check before the
 * read that relies on it.
 */
#include "reports/common/treportreply.h"

bool takeReportReply(const QByteArray &msg, TReportReply &out)
{
    if (msg.isEmpty() || quint8(msg.at(0)) != LinkReplyOk)
        return false;
    const int rest = msg.size() - 1;
    if (rest < LinkHeaderSize)
        return false;
    out.header = linkHeaderOf(msg.constData() + 1);
    const int carried = rest - LinkHeaderSize;
    if (out.header.replyLen > carried)
        return false;
    out.payload = msg.mid(1 + LinkHeaderSize, out.header.replyLen);
    return true;
}
