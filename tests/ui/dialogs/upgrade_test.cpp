// The update windows against the bench's update server on loopback.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "config/data_folder.h"
#include "config/temp_dir.h"
#include "sim/bench_http_server.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/form_upgrade.h"
#include "ui/dialogs/modal_answers.h"

class UpgradeTest : public QObject {
    Q_OBJECT

  private slots:
    void TreeOfNewerReleases() {
        ui::TFormUpgrade window(nullptr, {1, 0, 3, 0}, true);
        QCOMPARE(window.VersionLabel()->text(), QString("1.0.3.0"));
        QCOMPARE(window.FillHistory("1.0.5.2 (12.03.2021)\n+ Новое окно\n1.0.4.0 (01.02.2021)\n"
                                    "- Исправлена ошибка\n1.0.3.0 (10.01.2021)\n"),
                 2);
        QCOMPARE(window.Tree()->topLevelItemCount(), 2);
        // Each header line becomes "Версия: <number>  Дата: <date in brackets>", and its change
        // lines become children with the leading "+ " or "- " removed.
        QCOMPARE(window.Tree()->topLevelItem(0)->text(0),
                 QString("Версия: 1.0.5.2  Дата: (12.03.2021)"));
        QCOMPARE(window.Tree()->topLevelItem(0)->child(0)->text(0), QString("Новое окно"));
        QVERIFY(window.Tree()->topLevelItem(1)->isExpanded());
        // KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
        if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
            window.resize(560, 360);
            window.show();
            window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/update-window.png");
        }
        // An empty version prints dashes in place of the number.
        ui::TFormUpgrade unknown(nullptr, {}, false);
        QCOMPARE(unknown.VersionLabel()->text(), QString("--------"));
    }

    void FailedHistoryIsReported() {
        sim::BenchHttpServer server;
        QVERIFY(server.Start());
        // The update server answers 404; the message window's text is captured and the window
        // accepted, so the test goes on.
        server.SetUpdateError(404);
        QString shown;
        ui::AnswerNextModal([&shown](QDialog& d) {
            shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
            d.accept();
        });
        ui::CheckForUpdate(nullptr, server.Host(), [] {});
        // The message joins a fixed first line with the server's status line.
        QCOMPARE(shown, QString("Не удалось получить историю версий...\nHTTP/1.1 404 Not Found"));
    }

    void DownloadShowsProgressAndBreaksSafely() {
        sim::BenchHttpServer server;
        QVERIFY(server.Start());
        // A 20 MiB installer sent with throttling keeps the transfer running long enough for the
        // progress and the Break button to be checked mid-way.
        server.SetInstallerSize(20 * 1024 * 1024);
        server.SetThrottle(true);
        testing_support::TempDir dir;
        const std::string folder = dir.Path() + "/Update/";
        bool started = false;
        // Created with new so that it is deleted only after it has hidden itself; started records
        // whether the start callback ran.
        auto* load = new ui::TFormUpgradeLoad(nullptr, {1, 0, 5, 2}, [&] { started = true; });
        load->show();
        QCOMPARE(load->findChild<QLabel*>("LabelInfo")->text(),
                 QString("Выполняется загрузка обновления программы Kalvet  v1.0.5.2"));
        load->Download("http://" + server.Host() + "/update/kalvet/kalvet_amd64.deb", folder);
        // The bar moves above zero once bytes arrive; the wait allows up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(load->Bar()->value() > 0, 10000);
        QVERIFY(load->Progress()->text().endsWith(" %"));
        load->BreakButton()->click();  // stops the transfer, closes the window
        QTRY_VERIFY(!load->isVisible());
        delete load;
        // After the break the start callback never ran and the folder holds no entry, so no
        // partial installer is left; the folder must exist here, as directory_iterator throws on a
        // missing path.
        QVERIFY(!started);
        QCOMPARE(std::distance(std::filesystem::directory_iterator(folder),
                               std::filesystem::directory_iterator()),
                 0);
    }

    // The installer arrived but the desktop cannot open it: the message names
    // the file, which stays for a start by hand, and the reason.
    void StartFailureNamesTheFileAndTheReason() {
        sim::BenchHttpServer server;
        QVERIFY(server.Start());
        // A 4 KiB installer downloads quickly, so the test reaches the start step.
        server.SetInstallerSize(4096);
        testing_support::TempDir dir;
        const std::string folder = dir.Path() + "/Update/";
        QVERIFY(std::filesystem::create_directories(dir.Path() + "/bin"));
        // A script named xdg-open that only exits with 3, made executable and placed alone on
        // PATH, makes opening the downloaded file fail.
        testing_support::WriteBytes(dir.Path() + "/bin/xdg-open", "#!/bin/sh\nexit 3\n");
        std::filesystem::permissions(dir.Path() + "/bin/xdg-open",
                                     std::filesystem::perms::owner_all);
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(dir.Path() + "/bin"));
        QString shown;
        ui::AnswerNextModal([&shown](QDialog& d) {
            shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
            d.accept();
        });
        bool started = false;
        auto* load = new ui::TFormUpgradeLoad(nullptr, {1, 0, 5, 2}, [&] { started = true; });
        load->show();
        load->Download("http://" + server.Host() + "/update/kalvet/kalvet_amd64.deb", folder);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        // PATH is put back before the comparisons below, which return early on failure.
        qputenv("PATH", old_path);
        QCOMPARE(shown, QString::fromStdString("Ошибка при запуске обновления...\n" + folder +
                                               "kalvet_amd64.deb\n"
                                               "нет программы, открывающей такие файлы"));
        QVERIFY(std::filesystem::exists(folder + "kalvet_amd64.deb"));
        // The start callback did not run, and the window still closes itself.
        QVERIFY(!started);
        QTRY_VERIFY(!load->isVisible());
        delete load;
    }
};

QTEST_MAIN(UpgradeTest)
#include "upgrade_test.moc"
