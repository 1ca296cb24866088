// Kalvet: the production-line test station for the BUS device.
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/termination_signals.h"
#include "config/data_folder.h"
#include "config/station_lock.h"
#include "services/program_version.h"
#include "ui/common/pictures.h"
#include "ui/common/qt_translations.h"
#include "ui/dialogs/dialogs.h"
#include "ui/frame/form_tu_qor.h"

namespace {

constexpr const char* kUsage =
    "Использование: kalvet [--version] [--help] [--no-dialog]\n"
    "  --version    напечатать версию программы и выйти\n"
    "  --no-dialog  сообщения перед запуском (программа уже запущена, папка данных\n"
    "               недоступна) только в stderr, без окна (то же: KALVET_NO_DIALOG=1)\n";

bool HasArgument(int argc, char** argv, const char* name) {
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], name) == 0) {
            return true;
        }
    }
    return false;
}

// A message before the window exists: always on stderr (a terminal, the
// journal), and in the program's message window unless nobody can answer it.
void StartupError(bool dialogs, const QString& text) {
    std::fprintf(stderr, "kalvet: %s\n", text.toUtf8().constData());
    if (dialogs) {
        ui::ShowError(nullptr, text, "Ошибка");
    }
}

// In a data folder shared by a group (set-group-id bit) the files the program
// creates must stay writable for the other operators of that group.
void ShareWithTheFolderGroup(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask & ~static_cast<mode_t>(S_IRWXG));
    }
}

// A signal may come while a modal window runs its own loop: those windows
// are shut first, and the main window closes once control is back here.
void CloseOnSignal(ui::TFormTuQor* window) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QTimer::singleShot(50, window, [window] { CloseOnSignal(window); });
        return;
    }
    if (window->CloseUnasked()) {
        QCoreApplication::quit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts: no display is needed to ask for the version.
    if (HasArgument(argc, argv, "--version")) {
        std::printf("Kalvet %s\n", services::VersionText(services::BuiltVersion()).c_str());
        return 0;
    }
    if (HasArgument(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* no_dialog_env = std::getenv("KALVET_NO_DIALOG");
    const bool dialogs = !HasArgument(argc, argv, "--no-dialog") &&
                         !(no_dialog_env != nullptr && std::strcmp(no_dialog_env, "1") == 0);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet");
    QApplication::setApplicationDisplayName("Тестирование БУС");
    QGuiApplication::setDesktopFileName("kalvet");
    QApplication::setWindowIcon(ui::AppIcon());
    if (!ui::LoadQtTranslations(app)) {
        // Not worth stopping for: only Qt's own dialogs stay in English.
        std::fprintf(stderr,
                     "kalvet: переводы Qt (qtbase_ru) не найдены, стандартные окна Qt "
                     "будут на английском\n");
    }
    // A data folder named on purpose, or the station's shared one, is used
    // or the program stops: another folder would mean other settings and
    // another archive without notice.
    const std::string problem = config::DataFolderProblem("Kalvet");
    if (!problem.empty()) {
        StartupError(dialogs, QString::fromStdString(problem));
        return 1;
    }
    // One program per station, decided before anything opens the port, the
    // settings or the archives.
    const std::string folder = config::GetDataFolder("Kalvet");
    config::StationLock lock;
    if (!lock.Acquire(folder)) {
        const QString where = QString::fromStdString(folder);
        StartupError(dialogs, lock.Busy()
                                  ? "Программа уже запущена на этой станции (папка данных " +
                                        where + ").\nВторая копия программы закрывается."
                                  : "Не удалось занять папку данных " + where + ":\n" +
                                        QString::fromStdString(lock.Problem()));
        return 1;
    }
    ShareWithTheFolderGroup(folder);
    ui::TFormTuQor window;
    TerminationSignals stop_signals([&window](int) { CloseOnSignal(&window); });
    window.show();
    return QApplication::exec();
}
