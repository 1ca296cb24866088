/*
 * Defines the program's standard dialogs and the helper calls that run them modally. The message
 * and yes/no windows restore their saved placement when they are shown and save it in done(), so
 * every way of closing them records their geometry under their object name. ShowInfo, ShowError,
 * AskYesNo and InputText create a dialog on the stack, run it through ExecModal and read its
 * result before it is destroyed. The about box reads the executable's version, and the password
 * prompt accepts as soon as the exact text is typed.
 */
#include "ui/dialogs/dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "config/data_folder.h"
#include "config/settings.h"
#include "services/program_version.h"
#include "ui/dialogs/modal_answers.h"

namespace ui {
namespace {

// Starts from the window's current geometry, then lets RestoreFormPlacement adjust it against the
// desktop made of every screen, and applies the result.
void Restore(QWidget* w, const char* name) {
    QRect g = w->geometry();
    config::FormGeometry form{name, g.x(), g.y(), g.width(), g.height()};
    std::vector<config::ScreenRect> monitors;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->geometry();
        // QRect::right() and bottom() are the last pixel inside the rectangle, so one is added to
        // get the far edge; a 1920-wide screen at x 0 gives a right edge of 1920.
        monitors.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    config::RestoreFormPlacement(form, config::DesktopRect(monitors));
    w->setGeometry(form.left, form.top, form.width, form.height);
}

void Save(QWidget* w, const char* name) {
    const QRect g = w->geometry();
    // The geometry is read before the dialog is hidden, so the saved placement is where it was on
    // screen when it closed.
    config::SaveFormPlacement(config::FormGeometry{name, g.x(), g.y(), g.width(), g.height()});
}

QLabel* MakePanel(QWidget* parent, const QString& text, int pixel_size) {
    auto* label = new QLabel(text, parent);
    // Every panel gets the same object name "Panel1", which style sheets can use to style the
    // panels.
    label->setObjectName("Panel1");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    QFont f = label->font();
    f.setPixelSize(pixel_size);
    label->setFont(f);
    return label;
}

}  // namespace

TFormMessage::TFormMessage(QWidget* owner, const QString& text, const QString& caption, bool error)
    : QDialog(owner) {
    setObjectName("FormMessage");
    setWindowTitle(caption);
    setWindowFlag(Qt::Tool, owner != nullptr);  // without an owner: its own task-bar button
    resize(542, 321);
    auto* layout = new QVBoxLayout(this);
    panel_ = MakePanel(this, text, 16);
    layout->addWidget(panel_, 1);
    button_ = new QPushButton(error ? "  Закрыть" : "  ОK", this);
    button_->setObjectName("BitBtnClose");
    button_->setIcon(
        style()->standardIcon(error ? QStyle::SP_DialogCloseButton : QStyle::SP_DialogApplyButton));
    button_->setDefault(true);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The saved placement is applied after the base show handling, so it replaces whatever
    // position Qt chose for the window.
    Restore(this, "FormMessage");
}

void TFormMessage::done(int result) {
    // Every close path (button, Escape or the window's close) ends in done(), so the placement is
    // saved before the dialog finishes.
    Save(this, "FormMessage");
    QDialog::done(result);
}

TFormOkDialog::TFormOkDialog(QWidget* owner, const QString& question, const QString& caption)
    : QDialog(owner) {
    setObjectName("FormOkDialog");
    setWindowTitle(caption);
    setWindowFlag(Qt::Tool, true);
    resize(475, 198);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePanel(this, question, 14), 1);
    // The button container has no layout; resizeEvent places the two buttons by hand.
    auto* buttons = new QWidget(this);
    yes_ = new QPushButton("   Да", buttons);
    no_ = new QPushButton("   Нет", buttons);
    yes_->setObjectName("BitBtnYes");
    no_->setObjectName("BitBtnNo");
    yes_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    no_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    yes_->setDefault(true);
    buttons->setFixedHeight(40);
    layout->addWidget(buttons);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormOkDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // "Да" takes half of the width (integer division), "Нет" the rest.
    const int w = yes_->parentWidget()->width();
    yes_->setGeometry(0, 0, w / 2, 40);
    no_->setGeometry(w / 2, 0, w - w / 2, 40);
}

void TFormOkDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Restore(this, "FormOkDialog");
}

void TFormOkDialog::done(int result) {
    Save(this, "FormOkDialog");
    QDialog::done(result);
}

TFormInpText::TFormInpText(QWidget* owner, const QString& caption, const QString& prompt,
                           const QString& text, QChar mask)
    : QDialog(owner) {
    setObjectName("FormInpText");
    setWindowTitle(caption);
    resize(447, 221);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setObjectName("LabelPrompt");
    layout->addWidget(label);
    entry_ = new QLineEdit(text, this);
    entry_->setObjectName("EditText");
    QFont f = entry_->font();
    f.setPixelSize(19);
    entry_->setFont(f);
    // Any non-null mask character hides the typed text behind the platform's password echo.
    if (!mask.isNull()) {
        entry_->setEchoMode(QLineEdit::Password);
    }
    layout->addWidget(entry_);
    layout->addStretch(1);
    // There is no cancel button; only Escape or closing the window rejects the dialog, and
    // InputText then leaves the caller's text untouched.
    auto* ok = new QPushButton("    ОК", this);
    ok->setObjectName("ButtonOk");
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TFormAbout::TFormAbout(QWidget* owner) : QDialog(owner) {
    setObjectName("FormAbout");
    setWindowTitle("О программе");
    resize(455, 266);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Программа для тестирования БУС", this);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(new QLabel("Kalvet — производственный стенд проверки БУС", this));
    QString caption = "Версия ПО:";
    services::ProgramVersion v{};
    // When the version cannot be read, the label keeps only its caption with no number after it.
    if (services::GetFileVersion(config::ExecutablePath(), v)) {
        caption += QString::fromStdString(services::VersionText(v));
    }
    version_ = new QLabel(caption, this);
    version_->setObjectName("LabelVersion");
    layout->addWidget(version_);
    layout->addStretch(1);
    auto* close = new QPushButton("Закрыть", this);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TFormParol::TFormParol(QWidget* owner, const QString& password) : QDialog(owner) {
    setObjectName("FormParol");
    setWindowTitle("Пароль доступа");
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel("Введите пароль доступа к настройкам:", this);
    prompt->setObjectName("LabelParol");
    layout->addWidget(prompt);
    entry_ = new QLineEdit(this);
    entry_->setObjectName("EditParol");
    entry_->setMinimumWidth(280);
    entry_->setEchoMode(QLineEdit::Password);
    layout->addWidget(entry_);
    auto* ok = new QPushButton("OK", this);
    layout->addWidget(ok);
    // Only the exact password opens; the button, Enter and Escape cancel.
    connect(entry_, &QLineEdit::textChanged, this, [this, password](const QString& text) {
        if (text == password) {
            accept();
        }
    });
    // OK and Enter reject, so the only way to accept is the text match above; a wrong password
    // never reaches this dialog's accept.
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    connect(entry_, &QLineEdit::returnPressed, this, &QDialog::reject);
}

void ShowInfo(QWidget* owner, const QString& text, const QString& caption) {
    TFormMessage message(owner, text, caption, false);
    // The dialog lives on the stack and is destroyed after ExecModal returns.
    ExecModal(message);
}

void ShowError(QWidget* owner, const QString& text, const QString& caption) {
    TFormMessage message(owner, text, caption, true);
    ExecModal(message);
}

bool AskYesNo(QWidget* owner, const QString& question, const QString& caption) {
    TFormOkDialog dialog(owner, question, caption);
    return ExecModal(dialog) == QDialog::Accepted;
}

bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& text,
               QChar mask) {
    TFormInpText dialog(owner, caption, prompt, text, mask);
    if (ExecModal(dialog) != QDialog::Accepted) {
        return false;
    }
    // The text is read while the dialog still exists, and only after an accepted close.
    text = dialog.Entry()->text();
    return true;
}

}  // namespace ui
