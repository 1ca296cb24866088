#include "ui/settings/form_setup.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "config/data_folder.h"
#include "config/settings.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/settings/setup_connection_page.h"
#include "ui/settings/setup_label_page.h"
#include "ui/settings/setup_look_page.h"
#include "ui/settings/setup_lora_page.h"
#include "ui/settings/setup_security_page.h"
#include "ui/settings/setup_serial_page.h"
#include "ui/settings/setup_testing_page.h"

namespace ui {

TFormSetup::TFormSetup(QWidget* owner, config::TFastIniFile& ini, bool& debug_flag)
    : QDialog(owner), ini_(ini) {
    setObjectName("FormSetup");
    setWindowTitle("Настройки программы");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    connection_ = new SetupConnectionPage(tabs_, ini, debug_flag);
    security_ = new SetupSecurityPage(tabs_, ini);
    AddPage(new SetupTestingPage(tabs_, ini), " Тестирование ");
    AddPage(connection_, " Подключение ");
    AddPage(new SetupLoraPage(tabs_, ini), " Сервер LoRa ");
    AddPage(security_, " Безопасность ");
    AddPage(new SetupLabelPage(tabs_, ini), " Этикетка ");
    AddPage(new SetupSerialPage(tabs_, ini), "Сер. номера");
    AddPage(new SetupLookPage(tabs_, ini), " Оформление ");
    tabs_->setCurrentIndex(0);
    // Every tab caption whole: the dialog is as wide as the captions need.
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(false);
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout();
    auto* folder = new QPushButton("Открыть папку программы", this);
    folder->setObjectName("ButtonOpenFolder");
    connect(folder, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(config::DataFolder))); });
    buttons->addWidget(folder);
    buttons->addStretch(1);
    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("ButtonClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(std::max(640, tabs_->tabBar()->sizeHint().width() + 40), 520);
    // Leaving the connection page, clicking a port or leaving one of the
    // fields that apply at once runs the connection step.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { ApplyConnection(); });
    connect(connection_, &SetupConnectionPage::PortClicked, this, [this] { ApplyConnection(); });
}

void TFormSetup::AddPage(SetupPage* page, const QString& title) {
    tabs_->addTab(page, title);
    pages_.push_back(page);
    connect(page, &SetupPage::ApplyingFieldLeft, this, [this] { ApplyConnection(); });
}

void TFormSetup::ApplyConnection() {
    const bool changed = connection_->Apply();
    security_->ApplyPassword();  // not a connection change by itself
    if (changed) {
        ini_.Save();
        connection_changed_ = true;
    }
}

void TFormSetup::done(int result) {
    // Every way of closing writes the fields of every page (the connection
    // step is not run here: an unapplied port or time-out change is lost, as
    // designed).
    for (SetupPage* page : pages_) {
        page->Save();
    }
    const QRect g = geometry();
    config::SaveFormPlacement(
        config::FormGeometry{"FormSetup", g.x(), g.y(), g.width(), g.height()});
    if (!ini_.Save()) {
        // The settings stay in memory and are saved again on the way out.
        ShowError(this, Q(ini_.SaveProblem()), "Ошибка");
    }
    QDialog::done(result);
}

}  // namespace ui
