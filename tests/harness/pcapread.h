// A capture file as a real pcap reader (libpcap) sees it.
#ifndef PCAPREAD_H
#define PCAPREAD_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <pcap/pcap.h>

struct PcapRecord
{
    qint64 sec;
    qint64 usec;
    QByteArray data;
};

// The records of the file; `linkType` gets its link type and `error` any
// complaint of the reader (empty when it had none).
inline QVector<PcapRecord> readPcap(const QString &path, int *linkType, QString *error)
{
    QVector<PcapRecord> out;
    error->clear();
    char err[PCAP_ERRBUF_SIZE] = {};
    pcap_t *p = pcap_open_offline(QFile::encodeName(path).constData(), err);
    if (!p) {
        *error = QString::fromLocal8Bit(err);
        return out;
    }
    *linkType = pcap_datalink(p);
    struct pcap_pkthdr *h;
    const u_char *data;
    int rc;
    while ((rc = pcap_next_ex(p, &h, &data)) == 1) {
        if (h->caplen != h->len)
            *error = QStringLiteral("captured length differs from the original length");
        out.append({qint64(h->ts.tv_sec), qint64(h->ts.tv_usec),
                    QByteArray(reinterpret_cast<const char *>(data), int(h->caplen))});
    }
    if (rc == -1)
        *error = QString::fromLocal8Bit(pcap_geterr(p));
    pcap_close(p);
    return out;
}

#endif // PCAPREAD_H
