/*
 * Runs the station's main window. The constructor builds the status bar and wires the menu, then
 * FormCreate opens the settings ini, restores skin and layout, starts the bus worker thread and
 * the MQTT controller, and starts a 200 ms timer. The timer polls a connected worker and refreshes
 * the buttons; the worker reports back through the On* handlers, which copy its display text, LED
 * image and identity into the window. The setup dialog shares debug_flag_ by reference and causes
 * a bus restart when its connection settings changed, and FormClose runs once from either
 * closeEvent or the destructor.
 */
#include "ui/form_tu_qor.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "services/program_version.h"
#include "services/ser_num_client.h"
#include "services/ser_num_source.h"
#include "ui/dialogs.h"
#include "ui/form_setup.h"
#include "ui/form_upgrade.h"
#include "ui/main_queue_bridge.h"
#include "ui/pictures.h"
#include "ui/skins.h"
#include "ui_form_tu_qor.h"

namespace ui {

namespace k = config::settings;
using config::ReadSetting;
using config::WriteSetting;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

constexpr int kDebugLines = 500;

}  // namespace

TFormTuQor::TFormTuQor(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::FormTuQor>()) {
    InstallMainQueueBridge();
    // DataFolder is set before FormCreate; the worker, the MQTT controller and the archive items
    // all use it.
    config::DataFolder = config::GetDataFolder("Kalvet");
    ui_->setupUi(this);
    ui_->PageControl1->setCurrentWidget(ui_->TabSheetTest);
    // The first two panels get fixed minimum widths; width 0 makes the third take the remaining
    // space with stretch 1.
    const int widths[3] = {150, 350, 0};
    for (int k = 0; k < 3; ++k) {
        panels_[k] = new QLabel(this);
        panels_[k]->setObjectName(QString("StatusPanel%1").arg(k));
        if (widths[k] > 0) {
            panels_[k]->setMinimumWidth(widths[k]);
            ui_->StatusBar1->addWidget(panels_[k]);
        } else {
            ui_->StatusBar1->addWidget(panels_[k], 1);
        }
    }
    ui_->ImageLed->setPixmap(LedPicture(0));
    BuildTestTab();
    ui_->ListBoxDebug->addAction(ui_->pmStopDebug);
    ui_->mBarCode->setEnabled(false);     // label printing comes with the label windows
    ui_->ButtonPrint->setEnabled(false);  // likewise

    connect(ui_->mClose, &QAction::triggered, this, &QWidget::close);
    connect(ui_->mSetup, &QAction::triggered, this, [this] { mSetupClick(); });
    connect(ui_->mPanelDebug, &QAction::triggered, this, [this] { mPanelDebugClick(); });
    connect(ui_->mTabSheetManul, &QAction::triggered, this, [this] { mTabSheetManulClick(); });
    connect(ui_->mGetSerNum, &QAction::triggered, this, [this] { mGetSerNumClick(); });
    connect(ui_->mAbout, &QAction::triggered, this, [this] { mAboutClick(); });
    connect(ui_->mCheckUpdate, &QAction::triggered, this, [this] {
        CheckForUpdate(this, ReadSetting(*config::SettingsIni, k::UpdateHost), [this] { close(); });
    });
    connect(ui_->mOk, &QAction::triggered, this, [this] { OpenArchive("Ok.csv"); });
    connect(ui_->mErrors, &QAction::triggered, this, [this] { OpenArchive("Error.csv"); });
    connect(ui_->ButtonMqtt, &QToolButton::clicked, this, [this] { ButtonMqttClick(); });
    connect(ui_->ButtonStartTest, &QPushButton::clicked, this, [this] { ButtonStartTestClick(); });
    // Ctrl+Shift+S shows the hidden serial-number item for the rest of the run.
    auto* hot_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    connect(hot_key, &QShortcut::activated, this, [this] { ui_->mGetSerNum->setVisible(true); });

    // Only the interval is set here; the timer starts at the end of FormCreate, once the worker
    // exists.
    timer1_.setInterval(200);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // FormCreate comes last, after setupUi and BuildTestTab, so the widgets it sizes already
    // exist.
    FormCreate();
}

// Running FormClose here as well covers a window destroyed without a close event; closed_ makes a
// second call return at once.
TFormTuQor::~TFormTuQor() {
    FormClose();
}

void TFormTuQor::FormCreate() {
    config::OpenSettings("Kalvet.ini");
    config::TFastIniFile& ini = *config::SettingsIni;
    SetSkinFolder(Q(ReadSetting(ini, k::SkinDir)));
    ApplySkin(Q(ReadSetting(ini, k::SkinName)));
    debug_flag_ = ReadSetting(ini, k::Debug);
    ui_->ListBoxDebug->clear();
    const bool debug_panel = ReadSetting(ini, k::PanelDebug);
    ui_->mPanelDebug->setChecked(debug_panel);
    ui_->PanelDebug->setVisible(debug_panel);
    config::GridColumns columns{"StringGrid1", {}};
    // The current widths are handed to ReadGridColWidths as the starting values, and the four
    // entries are then copied back into the grid.
    for (int c = 0; c < 4; ++c) {
        columns.widths.push_back(grid_->columnWidth(c));
    }
    ini.ReadGridColWidths("StringGrid", columns);
    for (int c = 0; c < 4; ++c) {
        grid_->setColumnWidth(c, columns.widths[static_cast<size_t>(c)]);
    }
    const int inf_width = ReadSetting(ini, k::PanelInfWidth);
    // Example: a window 1000 wide with a stored info width of 300 gets sizes {700, 300}; at 350
    // wide the left part keeps its 100 minimum, giving {100, 300}.
    splitter_test_->setSizes({std::max(width() - inf_width, 100), inf_width});
    const int debug_width = ReadSetting(ini, k::PanelDebugWidth);
    ui_->Splitter1->setSizes({std::max(width() - debug_width, 100), debug_width});
    // The worker starts before the timer that polls it.
    RestartBusThread();
    ui_->LabelSched->clear();
    const bool manual = ReadSetting(ini, k::Manul);
    ui_->mTabSheetManul->setChecked(manual);
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheetManul), manual);
    mqtt_ = std::make_unique<lorawan::MqttController>(ini, config::DataFolder, this);
    // MQTT uplinks go to the worker; with no worker, between a stop and a restart, the sink
    // returns false.
    mqtt_->SetUplinkSink([this](int32_t sn, int rssi, double snr) {
        return worker_ && worker_->OfferUplink(sn, rssi, snr);
    });
    MqttButtonChanged(lorawan::kMqttImageStopped, "Начать подключение к MQTT серверу...");
    timer1_.start();
    UpdateControls();
}

void TFormTuQor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFormTuQor::FormShow() {
    // The placement is the client area's, so it reads back exactly.
    const QRect now = geometry();
    config::FormGeometry form{"FormTuQor", now.x(), now.y(), now.width(), now.height()};
    std::vector<config::ScreenRect> monitors;
    // QRect's right() and bottom() are inclusive, so +1 gives exclusive edges: a 1920-wide screen
    // at x 0 reports right 1919 and is passed as 0..1920.
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->geometry();
        monitors.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    // The saved placement is fitted against the desktop rectangle built from every monitor before
    // it is applied.
    config::RestoreFormPlacement(form, config::DesktopRect(monitors));
    setGeometry(form.left, form.top, form.width, form.height);
    // The MQTT connection is switched on at every start (a client identifier
    // is made first when there is none).
    mqtt_->FirstShow();
}

void TFormTuQor::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// The timer stops first so no command is queued to a worker being torn down, and MQTT stops before
// the worker that its uplink sink feeds.
void TFormTuQor::FormClose() {
    if (closed_) {
        return;
    }
    closed_ = true;
    timer1_.stop();
    StopMqtt();
    StopBusThread();
    if (config::SettingsIni) {
        config::TFastIniFile& ini = *config::SettingsIni;
        const QList<int> sizes = ui_->Splitter1->sizes();
        // The debug width is stored only while the panel shows and has width, so a hidden panel's
        // zero never replaces the stored value.
        if (ui_->PanelDebug->isVisible() && sizes.size() == 2 && sizes[1] > 0) {
            WriteSetting(ini, k::PanelDebugWidth, sizes[1]);
        }
        const QRect g = geometry();
        const QList<int> test_sizes = splitter_test_->sizes();
        if (test_sizes.size() == 2 && test_sizes[1] > 0) {
            WriteSetting(ini, k::PanelInfWidth, test_sizes[1]);
        }
        config::GridColumns columns{"StringGrid1", {}};
        for (int c = 0; c < 4; ++c) {
            columns.widths.push_back(grid_->columnWidth(c));
        }
        ini.WriteGridColWidths("StringGrid", columns);
        config::SaveFormPlacement(
            config::FormGeometry{"FormTuQor", g.x(), g.y(), g.width(), g.height()});
        WriteSetting(ini, k::SkinName, CurrentSkin().toStdString());
        WriteSetting(ini, k::SkinDir, SkinFolder().toStdString());
    }
    // The MQTT controller was built with the settings ini, so it is destroyed before the settings
    // are closed.
    mqtt_.reset();
    config::CloseSettings();
}

// Reads the connection settings afresh each time, so a worker started after the setup dialog uses
// the new values; the time-out is clamped to the catalogue range, and the worker's fields are set
// before Start.
void TFormTuQor::RestartBusThread() {
    StopBusThread();
    config::TFastIniFile& ini = *config::SettingsIni;
    engine::BusTuConfig cfg;
    cfg.port_number = ReadSetting(ini, k::ComPort);
    cfg.device = ReadSetting(ini, k::ComDevice);
    cfg.timeout = static_cast<uint32_t>(k::TimeOut.Clamp(ReadSetting(ini, k::TimeOut)));
    cfg.debug = debug_flag_;
    cfg.data_folder = config::DataFolder;
    worker_ = std::make_unique<engine::TBusTuThread>(cfg, nullptr, base::SystemClock(), this);
    worker_->sn_attempts = ReadSetting(ini, k::SerNumAtt);
    worker_->sn_timeout_s = ReadSetting(ini, k::SerNumTimeout);
    worker_->settings = engine::LoadTestSettings(ini);
    worker_->serial_numbers = services::SerialNumbersFrom(ReadSetting(ini, k::SerNumHost));
    worker_->Start();
    // Counts every start, the first one included.
    ++bus_thread_starts_;
}

void TFormTuQor::StopBusThread() {
    if (worker_) {
        worker_->Terminate();
        worker_->WaitFor();  // keeps serving its notifications meanwhile
        worker_.reset();
    }
}

void TFormTuQor::StartMqtt() {
    if (mqtt_) {
        mqtt_->StartMqtt();
    }
}

void TFormTuQor::StopMqtt() {
    if (mqtt_) {
        mqtt_->StopMqtt();
    }
}

void TFormTuQor::ButtonMqttClick() {
    if (mqtt_) {
        mqtt_->ButtonMqttClick();
    }
}

QString TFormTuQor::StatusPanel(int index) const {
    return panels_[index]->text();
}

void TFormTuQor::AddDebugLine(const QString& text) {
    // Lines arriving while paused or with the panel hidden are dropped, not buffered.
    if (ui_->pmStopDebug->isChecked() || !ui_->PanelDebug->isVisible()) {
        return;  // such lines are lost
    }
    ui_->ListBoxDebug->addItem(text);
    // Keeps the newest 500 lines: the 501st removes the oldest. takeItem hands the item over,
    // hence the delete.
    while (ui_->ListBoxDebug->count() > kDebugLines) {
        delete ui_->ListBoxDebug->takeItem(0);
    }
    // Selecting the last row scrolls the list to the newest line.
    ui_->ListBoxDebug->setCurrentRow(ui_->ListBoxDebug->count() - 1);
}

void TFormTuQor::UpdateControls() {
    // States above kStateWaitingTu count as connected; with no worker the state reads 0 and both
    // buttons are disabled.
    const int state = worker_ ? worker_->state.load() : 0;
    const bool connected = worker_ && state > engine::kStateWaitingTu;
    ui_->ButtonStartTest->setEnabled(connected && state != engine::kStateTesting);
    button_break_->setEnabled(worker_ && state == engine::kStateTesting);
}

void TFormTuQor::Timer1Timer() {
    QWidget* tab = ui_->PageControl1->currentWidget();
    // The 'S' request goes out every 200 ms, but only while the test or manual tab is showing and
    // the worker is connected.
    if ((tab == ui_->TabSheetTest || tab == ui_->TabSheetManul) && worker_ &&
        worker_->state.load() > engine::kStateWaitingTu) {
        worker_->QueueTuCommand('S', 0, nullptr);
    }
    UpdateControls();
}

void TFormTuQor::mSetupClick() {
    if (!CheckSetupPassword()) {
        return;
    }
    // The dialog may change debug_flag_ through its reference and saves connection changes itself;
    // the bus is restarted only when it reports such a change.
    TFormSetup setup(this, *config::SettingsIni, debug_flag_);
    setup.exec();
    if (setup.ConnectionChanged()) {
        RestartBusThread();
    }
}

void TFormTuQor::mPanelDebugClick() {
    const bool on = ui_->mPanelDebug->isChecked();
    ui_->PanelDebug->setVisible(on);
    WriteSetting(*config::SettingsIni, k::PanelDebug, on);
}

void TFormTuQor::mTabSheetManulClick() {
    const bool on = ui_->mTabSheetManul->isChecked();
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheetManul), on);
    WriteSetting(*config::SettingsIni, k::Manul, on);
}

void TFormTuQor::mGetSerNumClick() {
    services::SERVER_SER_NUM record(ReadSetting(*config::SettingsIni, k::SerNumHost));
    // Requests one serial number for the name stored in FIO; either the answer text or the error
    // text is shown.
    if (record.Request(ReadSetting(*config::SettingsIni, k::FIO), 1)) {
        ShowInfo(this, Q(record.answer), "Внимание");
    } else {
        ShowError(this, Q(record.ErrorText()), "Ошибка");
    }
}

void TFormTuQor::mAboutClick() {
    TFormAbout(this).exec();
}

void TFormTuQor::OpenArchive(const char* file_name) {
    // A failure to open the archive is ignored.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(config::DataFolder + file_name)));
}

// Acceptance lasts for the rest of the run; a wrong or cancelled entry returns false and keeps the
// setup dialog closed.
bool TFormTuQor::CheckSetupPassword() {
    if (password_accepted_) {
        return true;
    }
    const std::string password = ReadSetting(*config::SettingsIni, k::Password);
    if (password.empty()) {
        return true;  // not marked accepted: a password set later is asked for
    }
    if (TFormParol(this, Q(password)).exec() == QDialog::Accepted) {
        password_accepted_ = true;
        return true;
    }
    return false;
}

void TFormTuQor::OnStatusPanel0(engine::TBusTuThread& t) {
    panels_[0]->setText(Q(t.display_text));
}

void TFormTuQor::OnStatusPanel1(engine::TBusTuThread& t) {
    panels_[1]->setText(Q(t.display_text));
}

void TFormTuQor::OnDebugLine(engine::TBusTuThread& t) {
    AddDebugLine(Q(t.display_text));
}

void TFormTuQor::OnLedImage(engine::TBusTuThread& t) {
    led_image_ = t.led_image;
    ui_->ImageLed->setPixmap(LedPicture(t.led_image));
    UpdateControls();
}

void TFormTuQor::OnIdentity(engine::TBusTuThread& t) {
    const tulink::TuIdentity& id = t.Tu().Identity();
    ui_->LabelStendNum->setText(QString::number(id.stand));
    ui_->LabelPO->setText(QString("%1.%2").arg(id.major).arg(id.minor));
    UpdateControls();
}

void TFormTuQor::OnIdentityCleared(engine::TBusTuThread&) {
    ui_->LabelStendNum->clear();
    ui_->LabelPO->clear();
}

void TFormTuQor::OnJobResult(engine::TBusTuThread& t) {
    // Example: a successful job with letter 'T' shows "OK: T", a failed one "Ошибка: T".
    panels_[1]->setText((t.job_result ? "OK: " : "Ошибка: ") +
                        QString(QChar(t.current_job.letter)));
}

void TFormTuQor::MqttButtonChanged(int image, const std::string& hint) {
    ui_->ButtonMqtt->setIcon(QIcon(MqttPicture(image)));
    ui_->ButtonMqtt->setToolTip(Q(hint));
    // The image number is also kept as the "image" property, so it can be read back from the
    // button.
    ui_->ButtonMqtt->setProperty("image", image);
}

void TFormTuQor::StatusPanel2Changed(const std::string& text) {
    panels_[2]->setText(Q(text));
}

}  // namespace ui
