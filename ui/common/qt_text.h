#pragma once

#include <QString>
#include <string>

namespace ui {

// Every text in memory below the window is UTF-8; the window converts here.
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

inline std::string S(const QString& s) {
    return s.toStdString();
}

}  // namespace ui
