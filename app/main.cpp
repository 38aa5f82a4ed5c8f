/*
 * Starts the program: the application object comes first, as widgets need it, then resources and
 * application-wide settings, so that the main window is built with them.
 */
#include "app/appsetup.h"
#include "app/tz740.h"
#include "source/resources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(Z740_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral("tz740-1z10"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    initResources();
    setupApplication(app);

    TZ740 *window = new TZ740();
    window->show();
    return app.exec();
}
