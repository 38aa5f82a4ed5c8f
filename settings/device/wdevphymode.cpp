/*
 * Maps three bytes of the PHY record to five combo boxes and back. Byte 0 is the cable kind, byte
 * 1 the speed code, and byte 2 packs the three link options as bits. The cable kind decides which
 * of two options may be chosen: slMdi locks the other at 0, and setDefault, load and store keep to
 * the same rule.
 */
#include "settings/device/wdevphymode.h"

#include "settings/common/mycombobox.h"

namespace {
// Link option bits of byte 2.
constexpr quint8 BitRecovery = 0x01;
constexpr quint8 BitConnection = 0x02;
constexpr quint8 BitAutoDetect = 0x04;
} // namespace

WDevPhyMode::WDevPhyMode(QWidget *parent, int level)
    : WDevPhyPage(parent, level)
{
    setObjectName(tr("Режимы"));
    grid = createGrid({0.7, 0.3});
    const QSize size(int(width() * 0.3 - 2), 20);
    auto combo = [&](const char *name) {
        MyComboBox *c = new MyComboBox(grid);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(size);
        return c;
    };
    cable = combo("cable");
    cable->addItem(tr("Автоматическое определение"), 0);
    cable->addItem(tr("Прямой кабель"), 1);
    cable->addItem(tr("Перекрестный кабель"), 2);
    speed = combo("speed");
    // The item data is the code kept in byte 1 and need not match the row: the first row carries
    // 4.
    speed->addItem(QStringLiteral("10Base-T,Half-Duplex"), 4);
    speed->addItem(QStringLiteral("10Base-T,Full-Duplex"), 3);
    speed->addItem(QStringLiteral("100Base-TX,Half-Duplex"), 2);
    speed->addItem(QStringLiteral("100Base-TX,Full-Duplex"), 1);
    speed->addItem(QStringLiteral("Auto-Negotiation"), 0);
    recovery = combo("recovery");
    recovery->addItem(tr("Стандартный"), 0);
    recovery->addItem(tr("Быстрый"), 1);
    autoDetect = combo("autoDetect");
    autoDetect->addItem(tr("Стандартное"), 0);
    autoDetect->addItem(tr("Улучшенное"), 1);
    connection = combo("connection");
    connection->addItem(tr("Стандартное"), 0);
    connection->addItem(tr("Быстрое"), 1);

    addRow(grid, tr("Выбор соединительного кабеля"), cable);
    addRow(grid, tr("Режим работы"), speed);
    addRow(grid, tr("Режим востановления соединения"), recovery);
    addRow(grid, tr("Автоматическое определение кабеля"), autoDetect);
    addRow(grid, tr("Подключение кабеля"), connection);
    addSection(grid);

    // Connected after all boxes exist: the first addItem already changes the index of cable, and
    // slMdi uses autoDetect and connection.
    connect(cable, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPhyMode::slMdi);
    setDefault();
}

void WDevPhyMode::slMdi(int index)
{
    if (cable->itemData(index).toInt() != 0) {
        autoDetect->setCurrentValue(0);
        autoDetect->setEnabled(false);
        connection->setEnabled(true);
    } else {
        autoDetect->setEnabled(true);
        connection->setCurrentValue(0);
        connection->setEnabled(false);
    }
}

void WDevPhyMode::setDefault()
{
    cable->setCurrentValue(0);
    speed->setCurrentValue(0);
    recovery->setCurrentValue(1);
    autoDetect->setCurrentValue(1);
    connection->setCurrentValue(0);
    // Called directly because setting an index that is already current emits no signal.
    slMdi(cable->currentIndex());
}

void WDevPhyMode::load(const quint8 *record)
{
    cable->setCurrentValue(record[0]);
    speed->setCurrentValue(record[1]);
    recovery->setCurrentValue(record[2] & BitRecovery ? 1 : 0);
    autoDetect->setCurrentValue(record[2] & BitAutoDetect ? 1 : 0);
    connection->setCurrentValue(record[2] & BitConnection ? 1 : 0);
    // Comes last, so an option that does not suit the cable kind is reset: bytes 1, 3, 7 show
    // autoDetect at 0, and store then writes 3 to byte 2.
    slMdi(cable->currentIndex());
}

bool WDevPhyMode::store(quint8 *record)
{
    record[0] = quint8(cable->currentValue());
    record[1] = quint8(speed->currentValue());
    // Byte 2 is built afresh, so bits outside these three become 0.
    quint8 opts = recovery->currentValue() & 1 ? BitRecovery : 0;
    if (record[0] != 0) {
        if (connection->currentValue() & 1)
            opts |= BitConnection;
    } else if (autoDetect->currentValue() & 1) {
        opts |= BitAutoDetect;
    }
    record[2] = opts;
    return true;
}
