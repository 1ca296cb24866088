#pragma once

#include <QIcon>
#include <QPixmap>

namespace ui {

// The LED pictures: 0 "Led Gray 32", 1 "Led G 32", 2 "Led R 32".
QPixmap LedPicture(int index);
// The MQTT button pictures: 0 stopped, 1 starting, 2 session up, 3 link down.
QPixmap MqttPicture(int index);
// The program's icon: a street light on its pole with a check mark.
QIcon AppIcon();

}  // namespace ui
