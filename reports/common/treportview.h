#ifndef TREPORTVIEW_H
#define TREPORTVIEW_H

class QByteArray;
class QWidget;

// What a polling statistics window needs of a page: the widget it shows as
// a tab (titled with the widget's object name) and the operation that takes
// each reply payload of the page's key. Every page base implements it.
class TReportView
{
public:
    virtual ~TReportView() = default;
    virtual QWidget *widget() = 0;
    // The payload with the reply's status byte and header removed. A page
    // ignores a payload shorter than its record and reads only the record's
    // bytes of a longer one.
    virtual void setReport(QByteArray &payload) = 0;
};

#endif // TREPORTVIEW_H
