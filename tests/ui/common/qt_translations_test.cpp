// Qt's own dialogs in Russian: the start-up loading of Qt's translations
// turns the texts of Qt's file, print, colour and font dialogs Russian, and
// Qt's own file dialog shows them.
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/common/qt_translations.h"

class QtTranslationsTest : public QObject {
    Q_OBJECT

  private slots:
    void QtDialogsSpeakRussianAfterLoading();
};

namespace {

bool Russian(const QString& text) {
    return text.contains(QRegularExpression("[А-Яа-яЁё]"));
}

}  // namespace

void QtTranslationsTest::QtDialogsSpeakRussianAfterLoading() {
    // Texts Qt's own dialogs show: context and source as Qt's code asks them.
    const std::pair<const char*, const char*> texts[] = {
        {"QFileDialog", "Look in:"},    {"QFileDialog", "File &name:"},
        {"QPrintDialog", "Print"},      {"QColorDialog", "Select Color"},
        {"QFontDialog", "Select Font"}, {"QPlatformTheme", "Cancel"},
    };
    for (const auto& [context, source] : texts) {
        QCOMPARE(QCoreApplication::translate(context, source), QString(source));
    }
    QVERIFY2(ui::LoadQtTranslations(*QCoreApplication::instance()),
             "qtbase_ru not found in Qt's translations folder (qt6-translations-l10n)");
    for (const auto& [context, source] : texts) {
        const QString text = QCoreApplication::translate(context, source);
        QVERIFY2(Russian(text), qPrintable(QString(context) + " " + source + ": " + text));
    }

    // Qt's own file dialog (not the desktop's): its labels and buttons.
    // A folder of its own: the picture shows what an operator importing sees.
    QTemporaryDir folder;
    QDir(folder.path()).mkdir("Архив");
    for (const char* name : {"Этикетка 1.fr3", "Этикетка 2.fr3", "Корпус.fr3"}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, "Импорт этикетки", folder.path(), "Файлы этикеток (*.fr3)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.resize(760, 420);
    auto* files = dialog.findChild<QFileSystemModel*>();
    QVERIFY(files != nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
    QTRY_COMPARE(files->rowCount(files->index(folder.path())), 4);
    QTest::qWait(100);  // the model sorts the loaded folder on a timer
    auto* look_in = dialog.findChild<QLabel*>("lookInLabel");
    QVERIFY(look_in != nullptr);
    QCOMPARE(look_in->text(), QCoreApplication::translate("QFileDialog", "Look in:"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons != nullptr);
    QVERIFY2(Russian(buttons->button(QDialogButtonBox::Cancel)->text()),
             qPrintable(buttons->button(QDialogButtonBox::Cancel)->text()));
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        dialog.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/file-dialog-ru.png");
    }
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
