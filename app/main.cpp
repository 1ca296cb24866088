// Kalvet: the production-line test station for the BUS device.
#include <QApplication>

#include "ui/form_tu_qor.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet");
    QApplication::setApplicationDisplayName("Тестирование БУС");
    QGuiApplication::setDesktopFileName("kalvet");
    QApplication::setWindowIcon(ui::AppIcon());
    ui::TFormTuQor window;
    window.show();
    return QApplication::exec();
}
