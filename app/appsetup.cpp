#include "app/appsetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QRect>
#include <QStyleFactory>
#include <QTextCodec>
#include <QTranslator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void setupApplication(QApplication &app)
{
#ifdef __GLIBC__
    // Laying out text (the trace and the log) allocates and frees large
    // blocks many times a second. Handing each back to the system at once,
    // and taking it again for the next, costs more than the layout itself
    // on a machine with many cores; a few megabytes are kept instead.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The interface is Russian only: Qt's own dialogs, buttons and error texts
    // follow it whatever the machine's locale. A missing translation leaves
    // them in English.
    QTranslator *translator = new QTranslator(&app);
    translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    app.installTranslator(translator);

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setStretch(75);
    QApplication::setFont(font);
}

QRect fitIntoArea(const QRect &geometry, const QRect &available)
{
    if (!available.isValid() || available.contains(geometry))
        return geometry;
    const int width = qMin(geometry.width(), available.width());
    const int height = qMin(geometry.height(), available.height());
    const int x = qBound(available.left(), geometry.x(), available.right() + 1 - width);
    const int y = qBound(available.top(), geometry.y(), available.bottom() + 1 - height);
    return QRect(x, y, width, height);
}
