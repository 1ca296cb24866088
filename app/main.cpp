// Kalvet: the production-line test station for the BUS device.
#include <QApplication>

#include "config/data_folder.h"
#include "ui/dialogs.h"
#include "ui/form_tu_qor.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet");
    QApplication::setApplicationDisplayName("Тестирование БУС");
    QGuiApplication::setDesktopFileName("kalvet");
    QApplication::setWindowIcon(ui::AppIcon());
    // A data folder named on purpose is used or the program stops: another
    // folder would mean other settings and another archive without notice.
    const std::string problem = config::DataFolderEnvProblem();
    if (!problem.empty()) {
        ui::ShowError(nullptr, QString::fromStdString(problem), "Ошибка");
        return 1;
    }
    ui::TFormTuQor window;
    window.show();
    return QApplication::exec();
}
