#include "app/tz740.h"
#include "source/resources.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTextCodec>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(Z740_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral("tz740-1z10"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    initResources();

    QTranslator translator;
    translator.load("qtbase_" + QLocale::system().name(), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    app.installTranslator(&translator);

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setStretch(75);
    QApplication::setFont(font);

    TZ740 *window = new TZ740();
    window->show();
    return app.exec();
}
