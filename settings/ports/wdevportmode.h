#ifndef WDEVPORTMODE_H
#define WDEVPORTMODE_H

#include "settings/common/wdevpage.h"

class MyComboBox;
class QTabWidget;
class WDevPortModel;

// The "Режим" tab of the port window: the port mode combo and, below it, the
// page of the chosen mode, rebuilt with its defaults whenever the mode is
// chosen or a record is loaded. Edits byte 0 of the port record and hands the
// rest to the mode page.
class WDevPortMode : public WDevPage
{
    Q_OBJECT

public:
    WDevPortMode(QTabWidget *tabs, quint8 *record, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

    // The defaults of every offered mode into `record`, which ends as "off".
    void saveDefaults(quint8 *record);
    // (model << 8) | mode code: model 0xFF for a page without a model list,
    // 0 with no page.
    quint16 mode() const;
    // A new page of `code` holding its defaults; null for a code without one.
    WDevPortModel *createModel(int code);

    WDevPortModel *modelPage() const { return page; }
    MyComboBox *modeBox;

signals:
    // The mode page was replaced, or its model changed.
    void sgMode();
    void sgAdjSize();

private slots:
    void slMode(int index);
    void slAdjSize();
    void slModel();

private:
    void dropPage();

    QTabWidget *tabs;
    WDevPortModel *page = nullptr;
};

#endif // WDEVPORTMODE_H
