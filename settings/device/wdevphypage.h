#ifndef WDEVPHYPAGE_H
#define WDEVPHYPAGE_H

#include <QVector>
#include <QWidget>

class QVBoxLayout;

// Base of the PHY settings pages: the page base's load/store/setDefault and
// its grid, row and section steps, without models, flags or keyed sections.
class WDevPhyPage : public QWidget
{
    Q_OBJECT

public:
    WDevPhyPage(QWidget *parent, int level);

    virtual void load(const quint8 *record);
    virtual bool store(quint8 *record);
    virtual void setDefault();

    QWidget *createGrid(const QVector<double> &ratios);
    static void addRow(QWidget *grid, const QString &label, QWidget *w);
    void addSection(QWidget *w);

protected:
    int level;

private:
    QVBoxLayout *box;
    int pageWidth;
};

#endif // WDEVPHYPAGE_H
