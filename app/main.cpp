// Kalvet: the production-line test station for the BUS device.
#include <QApplication>

#include "ui/form_tu_qor.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet");
    ui::TFormTuQor window;
    window.show();
    return QApplication::exec();
}
