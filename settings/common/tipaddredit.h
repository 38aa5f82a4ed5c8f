#ifndef TIPADDREDIT_H
#define TIPADDREDIT_H

#include <QLineEdit>
#include <QString>

// How a peer is given: by IPv4 address or by host name.
enum IpAddrType {
    IpAddrByAddress = 0,
    IpAddrByName = 1
};

// Line edit for a peer given either as a dotted IPv4 address (type 0) or as a
// host name (type 1). The last address and the last name are kept apart, so
// switching between the two forms brings back what each showed before.
class TIpAddrEdit : public QLineEdit
{
    Q_OBJECT

public:
    TIpAddrEdit(QWidget *parent, int type, int maxLen);

    int type() const { return mode; }
    // 0 address, 1 name; anything else and the current type change nothing.
    // Text typed since the last successful read is dropped.
    void setType(int t);

    // Address in host order, the first group in the most significant byte.
    void setAddr(quint32 a);
    // False in name mode or when the text is no address (a group above 255);
    // `out` and the kept address are then untouched.
    bool getAddr(quint32 *out);
    void setName(const QString &s);
    // False in address mode; otherwise the text, possibly empty.
    bool getName(QString *out);

    // The address form of a dotted text as getAddr reads it.
    static bool parseAddr(const QString &text, quint32 *out);

private:
    void showText(const QString &text);

    int mode;
    int maxLen;
    quint32 addr;
    QString name;
};

#endif // TIPADDREDIT_H
