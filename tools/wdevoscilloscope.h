#ifndef WDEVOSCILLOSCOPE_H
#define WDEVOSCILLOSCOPE_H

#include "app/winkind.h"
#include "app/wwinsub.h"
#include "link/tlinkport.h"
#include "tools/trms.h"

#include <QList>
#include <QTimer>

class QButtonGroup;
class QDial;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class WDevGraphicsView;

// Window kind 26: the live audio of one radio-port input or output (index 0
// and 1: inputs of ports 1 and 2; 2 and 3: their outputs) as a sweeping trace
// with an RMS readout, and the remote control of the controller's tone
// generator. While Start is on the controller streams the samples.
class WDevOscilloscope : public WWinSub, public WWinData
{
    Q_OBJECT

public:
    WDevOscilloscope(QWidget *parent, int winId, TLinkPort *link);
    ~WDevOscilloscope() override;

    void detach() override;
    void readData(QByteArray &msg) override;

protected:
    // In the document area the window gains its frame and title bar: it
    // grows to hold all it shows.
    void showEvent(QShowEvent *event) override;

private slots:
    void slConnect();
    void slRun(bool on);
    void slLen(int n);
    void slGainX(int v);
    void slGainY(int v);
    void slScaleX(int id);
    void slScaleY(int id);
    void slRst();
    void slFit();
    void slMove(int);
    void slRms(qreal x);
    void slGenFrq(int code);
    void slGenLvl(int code);
    void slGenTmr();
    void slGenChk(bool on);

private:
    int index() const { return winIdIndex(winId); }
    QWidget *buildScopeGroup();
    QWidget *buildGeneratorGroup();
    QWidget *buildButtonRow();
    QWidget *buildViewPanel();
    using IntSlot = void (WDevOscilloscope::*)(int);
    QWidget *buildGainWidget(QDial *&dial, const QList<int> &scales, IntSlot scaleSlot, IntSlot gainSlot);
    void setupScene();
    void createGrid();
    void drawGrid();
    void placeAmplitude(QGraphicsSimpleTextItem *item, const QPointF &at);
    void placeRms();
    void hideCrowdedLabels();
    void addSample(double v);
    void clearTrace();
    QRectF visibleRect() const;
    void sendRun(bool on, bool track = true);
    void sendGen(quint16 frequency, quint16 level);

    TLinkPortPtr link;
    TRms rms;
    QSpinBox *lenBox = nullptr;
    QLineEdit *gainYText = nullptr;
    QLineEdit *gainXText = nullptr;
    QDial *gainXDial = nullptr;
    QDial *gainYDial = nullptr;
    QGroupBox *genGroup = nullptr;
    QDial *frqDial = nullptr;
    QDial *lvlDial = nullptr;
    QLineEdit *frqText = nullptr;
    QLineEdit *lvlText = nullptr;
    QTimer *genTimer = nullptr;
    WDevGraphicsView *view = nullptr;
    QGraphicsScene *scene = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *closeButton = nullptr;
    QList<QGraphicsLineItem *> hLines;
    QList<QGraphicsLineItem *> vLines;
    QList<QGraphicsLineItem *> segments;
    QList<QGraphicsSimpleTextItem *> xLabels;
    QList<QGraphicsSimpleTextItem *> yLabels;
    QGraphicsSimpleTextItem *rmsText = nullptr;
    quint16 writeIndex = 0;
    double scaleY = 1.0;
    double scaleX = 1.0;
    TLinkReceiver receiver;
};

#endif // WDEVOSCILLOSCOPE_H
