#pragma once

#include <QPixmap>

namespace ui {

// The LED pictures: 0 "Led Gray 32", 1 "Led G 32", 2 "Led R 32".
QPixmap LedPicture(int index);
// The MQTT button pictures: 0 stopped, 1 starting, 2 session up, 3 link down.
QPixmap MqttPicture(int index);

}  // namespace ui
