/*
 * Checks the small dialogs and the skin handling under QtTest: text input, password prompt,
 * messages, yes/no questions, the about window and the skin list. A modal dialog is answered by
 * queuing an action with ui::AnswerNextModal before the call that opens it, because that call
 * returns only with the dialog's result. Each slot runs between init, which points the data folder
 * at the temporary directory and opens the settings there, and cleanup, which closes them.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/temp_dir.h"
#include "services/program_version.h"
#include "ui/common/skins.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"

namespace {

// The next modal window of the program gets action.
void OnNextModal(std::function<void(QDialog*)> action) {
    // Adapts a pointer-taking action to the reference that AnswerNextModal passes; the action is
    // copied into the lambda, so it outlives this call.
    ui::AnswerNextModal([action](QDialog& d) { action(&d); });
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        config::DataFolder = dir_.Path() + "/";
        config::OpenSettings("Kalvet.ini");
    }
    void cleanup() { config::CloseSettings(); }

    void InputTextKeepsOrReturnsTheText() {
        QString text = "старое";
        OnNextModal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        // Escape cancels: InputText returns false and leaves the caller's text as it was.
        QVERIFY(!ui::InputText(nullptr, "Серийный номер", "Введите:", text));
        QCOMPARE(text, QString("старое"));

        OnNextModal([](QDialog* d) {
            auto* entry = d->findChild<QLineEdit*>("EditText");
            entry->setText("  a b  ");
            // Return accepts; the text comes back exactly as typed, with its leading and trailing
            // spaces.
            QTest::keyClick(entry, Qt::Key_Return);
        });
        QVERIFY(ui::InputText(nullptr, "Серийный номер", "Введите:", text));
        QCOMPARE(text, QString("  a b  "));
    }

    void PasswordPromptOpensOnlyOnTheExactText() {
        ui::TFormParol prompt(nullptr, "Abc1");
        prompt.show();
        // The prompt compares with case: "abc1" against "Abc1" leaves it open.
        QTest::keyClicks(prompt.Entry(), "abc1");
        QVERIFY2(prompt.isVisible(), "case matters");
        prompt.Entry()->clear();
        QTest::keyClicks(prompt.Entry(), "Abc");
        QVERIFY(prompt.isVisible());
        // No Return is pressed: the prompt accepts itself as soon as the entry holds exactly
        // "Abc1".
        QTest::keyClicks(prompt.Entry(), "1");
        QCOMPARE(prompt.result(), int(QDialog::Accepted));

        ui::TFormParol enter(nullptr, "x");
        enter.show();
        QTest::keyClicks(enter.Entry(), "y");
        // Return with a wrong text rejects the prompt instead of leaving it open.
        QTest::keyClick(enter.Entry(), Qt::Key_Return);
        QCOMPARE(enter.result(), int(QDialog::Rejected));
    }

    void MessagesAndQuestions() {
        // The last argument picks the button: true gives the close label, false the OK label.
        ui::TFormMessage error(nullptr, "Нет связи", "Ошибка", true);
        QCOMPARE(error.Button()->text(), QString("  Закрыть"));
        QCOMPARE(error.windowTitle(), QString("Ошибка"));
        ui::TFormMessage info(nullptr, "Готово", "Внимание", false);
        QCOMPARE(info.Button()->text(), QString("  ОK"));
        OnNextModal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
        ui::ShowInfo(nullptr, "Готово", "Внимание");
        // After ShowInfo the saved ini holds a [FormMessage] section, so the message window writes
        // its own settings.
        config::SettingsIni->Save();
        QVERIFY(testing_support::ReadBytes(dir_.File("Kalvet.ini")).find("[FormMessage]") !=
                std::string::npos);

        ui::TFormOkDialog ask(nullptr, "Удалить?", "Внимание");
        ask.resize(301, 198);
        ask.show();
        // Yes takes half of its parent's width, with integer division dropping any odd pixel.
        QCOMPARE(ask.Yes()->width(), ask.Yes()->parentWidget()->width() / 2);
        OnNextModal([](QDialog* d) { d->findChild<QPushButton*>("BitBtnNo")->click(); });
        QVERIFY(!ui::AskYesNo(nullptr, "Удалить?", "Внимание"));
        OnNextModal([](QDialog* d) { d->findChild<QPushButton*>("BitBtnYes")->click(); });
        QVERIFY(ui::AskYesNo(nullptr, "Удалить?", "Внимание"));
    }

    void AboutShowsTheVersion() {
        ui::TFormAbout about(nullptr);
        QCOMPARE(
            about.VersionLabel()->text(),
            "Версия ПО:" + QString::fromStdString(services::VersionText(services::BuiltVersion())));
    }

    void SkinsApplyAtOnce() {
        // A .qss file in the skin folder becomes a skin named after the file without its
        // extension, while the internal skin stays first in the list.
        testing_support::WriteBytes(dir_.File("Green.qss"), "QWidget { color: #00aa00; }");
        ui::SetSkinFolder(QString::fromStdString(dir_.Path()));
        QVERIFY(ui::SkinNames().contains("Green"));
        QCOMPARE(ui::SkinNames().first(), QString("Ubuntu (internal)"));
        QCOMPARE(ui::ApplySkin("Dark"), QString("Dark"));
        QCOMPARE(ui::SkinColor(0), QColor(30, 30, 30));
        QCOMPARE(ui::SkinColor(8), QColor(0, 122, 204));
        QCOMPARE(ui::ApplySkin("Green"), QString("Green"));
        QVERIFY(qApp->styleSheet().contains("#00aa00"));
        // An unknown name falls back to the internal skin, returns that name and clears the
        // application style sheet.
        QCOMPARE(ui::ApplySkin("no such skin"), QString("Ubuntu (internal)"));
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(ui::CurrentSkin(), QString("Ubuntu (internal)"));
    }

  private:
    testing_support::TempDir dir_;
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
