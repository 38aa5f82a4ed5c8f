#if !defined(Z740_SHELL)
#error "app/wservice.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef WSERVICE_H
#define WSERVICE_H

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// The service-code dialog: the typed code is looked up in the code table of
// the terminal settings; a known code hands its level to the caller.
class WService : public QDialog
{
    Q_OBJECT

public:
    WService(QWidget *parent, int *level);

    QLineEdit *codeEdit() { return &code; }
    QPushButton *enterButton() { return &enter; }
    QPushButton *quitButton() { return &quit; }

private slots:
    void Quit();
    void Set();

private:
    QLineEdit code;
    QPushButton enter;
    QPushButton quit;
    int *levelOut;
};

#endif // WSERVICE_H
