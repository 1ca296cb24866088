/*
 * Implements the main window: building the status bar, menus, shortcuts and label printing;
 * starting and stopping the bus worker and the MQTT controller; and the station's readiness
 * indicator. The constructor wires the widgets and then calls FormCreate, which opens the
 * settings, restores the layout, recovers any unarchived verdicts, starts the worker and the MQTT
 * controller, and starts three timers. Most worker notifications are passed on to the Test, Manual
 * or Sched tab pages. Requests to the serial-number server, the update host and the printers run
 * off the GUI thread through two BackgroundCalls members, and their answers feed ShowReadiness.
 * FormClose tears down timers, MQTT and the worker before it saves reports, layout and settings,
 * and closed_ makes it run only once.
 */
#include "ui/frame/form_tu_qor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cstdio>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "engine/results_archive.h"
#include "label_engine/print_job_watch.h"
#include "labels/label_report_list.h"
#include "services/program_version.h"
#include "services/ser_num_client.h"
#include "services/ser_num_source.h"
#include "services/server_probe.h"
#include "tab_logic/manual_answers.h"
#include "ui/common/pictures.h"
#include "ui/common/qt_text.h"
#include "ui/common/skins.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/form_upgrade.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/main_queue_bridge.h"
#include "ui/labels/label_printing.h"
#include "ui/settings/form_setup.h"
#include "ui/test/open_archive.h"
#include "ui_form_tu_qor.h"

namespace ui {

namespace k = config::settings;
using config::ReadSetting;
using config::WriteSetting;

namespace {

// Most lines the debug list keeps; the oldest lines are dropped first.
constexpr int kDebugLines = 500;

}  // namespace

TFormTuQor::TFormTuQor(QWidget* parent, WorkerParts parts)
    : QMainWindow(parent), ui_(std::make_unique<Ui::FormTuQor>()), parts_(std::move(parts)) {
    InstallMainQueueBridge();
    // Set before setupUi and FormCreate, because the label print log and every file opened later
    // are built from DataFolder.
    config::DataFolder = config::GetDataFolder("Kalvet");
    ui_->setupUi(this);
    ui_->PageControl1->setCurrentWidget(ui_->TabSheetTest);
    // A width of 0 marks the last panel, which is added with stretch 1 and takes the space left
    // over. The first two panels get minimum widths of 150 and 350 pixels.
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
    // The "image" property mirrors the picture shown, so the current LED state can be read back
    // from the widget.
    ui_->ImageLed->setProperty("image", 0);
    ui_->TabSheetTest->Attach(*this);
    ui_->TabSheetManul->Attach(*this);
    ui_->TabSheetSched->Attach(*this);
    ui_->ListBoxDebug->addAction(ui_->pmStopDebug);
    // Labels.
    // Each label is followed through CUPS; one that does not come out turns
    // the banner red, one that does counts on the Test tab.
    label_jobs_ = std::make_unique<LabelJobs>(config::DataFolder + "print.log",
                                              [this](bool completed, const QString& text) {
                                                  // A label that came out counts on the Test tab; one
                                                  // that did not shows its text on the Test tab's
                                                  // banner.
                                                  if (completed) {
                                                      ui_->TabSheetTest->LabelPrinted();
                                                  } else {
                                                      ui_->TabSheetTest->ShowLabelErrors({text});
                                                  }
                                              });
    connect(ui_->ButtonPrint, &QPushButton::clicked, this, [this] {
        // The job time-out is read again at each press, so a value changed in setup applies
        // without a restart.
        label_jobs_->SetTimeoutSeconds(ReadSetting(*config::SettingsIni, k::LabelJobTimeout));
        ShowLabelErrors(
            this, label_jobs_->Print(this, LabelSerialText(worker_.get(), *config::SettingsIni),
                                     Q(ReadSetting(*config::SettingsIni, k::NSer))));
    });
    connect(ui_->mBarCode, &QAction::triggered, this, [this] {
        label_jobs_->SetTimeoutSeconds(ReadSetting(*config::SettingsIni, k::LabelJobTimeout));
        std::vector<label_engine::PrintJobRequest> sent;
        // The barcode dialog fills sent with the jobs it submitted, and those are handed to
        // label_jobs_ to be followed.
        mBarCodeClick(this, worker_.get(), *config::SettingsIni, &sent);
        label_jobs_->Follow(std::move(sent));
    });
    // The last device's labels again, one key away and without a question.
    auto* reprint = new QAction("Повторить этикетку", this);
    reprint->setObjectName("mReprint");
    reprint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    reprint->setShortcutContext(Qt::WindowShortcut);
    QMenu* menu = nullptr;
    // Keeps the first QMenu found among the objects mBarCode is attached to.
    for (QObject* o : ui_->mBarCode->associatedObjects()) {
        menu = menu != nullptr ? menu : qobject_cast<QMenu*>(o);
    }
    if (menu != nullptr) {
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(ui_->mBarCode);
        // Puts Reprint just after mBarCode. For example, with items [A, mBarCode, B], at is 1 and
        // Reprint goes in before B. When mBarCode is last, nullptr appends Reprint at the end.
        menu->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, reprint);
    } else {
        // With no menu, the action is added to the window so that Ctrl+P still works.
        addAction(reprint);
    }
    connect(reprint, &QAction::triggered, this, [this] {
        // With nothing to reprint, the key does nothing.
        if (!label_jobs_->CanReprint()) {
            return;
        }
        label_jobs_->SetTimeoutSeconds(ReadSetting(*config::SettingsIni, k::LabelJobTimeout));
        ShowLabelErrors(this, label_jobs_->Reprint(this));
    });
    // The printer queues are checked every 5 seconds.
    printer_timer_.setInterval(5000);
    connect(&printer_timer_, &QTimer::timeout, this, [this] { ProbePrinter(); });

    connect(ui_->mClose, &QAction::triggered, this, &QWidget::close);
    connect(ui_->mSetup, &QAction::triggered, this, [this] { mSetupClick(); });
    connect(ui_->mPanelDebug, &QAction::triggered, this, [this] { mPanelDebugClick(); });
    connect(ui_->mTabSheetManul, &QAction::triggered, this, [this] { mTabSheetManulClick(); });
    connect(ui_->mGetSerNum, &QAction::triggered, this, [this] { mGetSerNumClick(); });
    connect(ui_->mAbout, &QAction::triggered, this, [this] { mAboutClick(); });
    connect(ui_->mCheckUpdate, &QAction::triggered, this, [this] { mCheckUpdateClick(); });
    connect(ui_->mOk, &QAction::triggered, this, [this] { OpenArchive("Ok.csv"); });
    connect(ui_->mErrors, &QAction::triggered, this, [this] { OpenArchive("Error.csv"); });
    connect(ui_->ButtonMqtt, &QToolButton::clicked, this, [this] { ButtonMqttClick(); });
    connect(ui_->ButtonStartTest, &QPushButton::clicked, this,
            [this] { ui_->TabSheetTest->ButtonStartTestClick(); });
    // F5, and Enter on the Test tab, start a test as the button does.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { StartFromKeyboard(); });
    // The Enter shortcuts belong to the Test tab with WidgetWithChildrenShortcut, so they fire
    // only while focus is inside that tab. F5 is window-wide, but StartFromKeyboard checks the tab
    // anyway.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), ui_->TabSheetTest);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] { StartFromKeyboard(); });
    }
    setWindowIcon(AppIcon());
    setMinimumSize(800, 560);
    // The serial-number server is checked every 10 seconds.
    probe_timer_.setInterval(10000);
    connect(&probe_timer_, &QTimer::timeout, this, [this] { ProbeSerialServer(); });
    // Ctrl+Shift+S shows the hidden serial-number item and the Manual tab's
    // configuration write for the rest of the run.
    auto* hot_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    connect(hot_key, &QShortcut::activated, this, [this] {
        ui_->mGetSerNum->setVisible(true);
        ui_->TabSheetManul->ShowConfigWrite();
    });

    // A 200 ms tick drives status polling and the refresh of the controls.
    timer1_.setInterval(200);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Runs last, because it uses the widgets, actions and timers set up above.
    FormCreate();
}

TFormTuQor::~TFormTuQor() {
    // false: teardown from the destructor shows no dialogs. If closeEvent already closed the
    // window, closed_ makes this call do nothing.
    FormClose(false);
}

void TFormTuQor::FormCreate() {
    // Must come first: every ReadSetting below dereferences config::SettingsIni.
    config::OpenSettings("Kalvet.ini");
    config::TFastIniFile& ini = *config::SettingsIni;
    SetSkinFolder(Q(ReadSetting(ini, k::SkinDir)));
    ApplySkin(Q(ReadSetting(ini, k::SkinName)));
    // Read only here; the worker gets it through RestartBusThread, and setup may change it by
    // reference.
    debug_flag_ = ReadSetting(ini, k::Debug);
    ui_->ListBoxDebug->clear();
    const bool debug_panel = ReadSetting(ini, k::PanelDebug);
    ui_->mPanelDebug->setChecked(debug_panel);
    ui_->PanelDebug->setVisible(debug_panel);
    // What the settings file could not give (kept beside it before a rewrite).
    for (const std::string& notice : ini.TakeNotices()) {
        AddDebugLine(Q(notice));
    }
    ui_->TabSheetTest->RestoreLayout(ini);
    std::vector<std::string> label_notices;  // a "Copies" that could not be used
    // Loaded before the printer timer starts, because ProbePrinter and ShowReadiness count these
    // templates.
    labels::LabelReportList.LoadFromFile(config::DataFolder + "Reports.ini", &label_notices);
    for (const std::string& notice : label_notices) {
        AddDebugLine(Q(notice));
    }
    debug_width_ = ReadSetting(ini, k::PanelDebugWidth);
    ui_->Splitter1->setStretchFactor(0, 1);
    ui_->Splitter1->setStretchFactor(1, 0);  // the debug panel keeps its width
    // Verdicts an earlier run could not archive go out first.
    const engine::ArchiveResult recovered = ui_->TabSheetTest->FlushArchive();
    // A failed recovery is only logged; start-up carries on.
    if (!recovered.ok) {
        AddDebugLine(Q(recovered.Message()));
    }
    // The worker starts before mqtt_ exists, so Connected, UpdateControls and ShowReadiness must
    // allow a null mqtt_ at this point.
    RestartBusThread();
    ui_->TabSheetSched->ClearStatus();
    ui_->TabSheetSched->RestoreSettings(ini);  // the group-operations check
    const bool manual = ReadSetting(ini, k::Manul);
    ui_->mTabSheetManul->setChecked(manual);
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheetManul), manual);
    mqtt_ = std::make_unique<lorawan::MqttController>(
        ini, config::DataFolder, this,
        parts_.mqtt_clock != nullptr ? *parts_.mqtt_clock : base::SystemClock());
    mqtt_->SetUplinkSink([this](int32_t sn, int rssi, double snr) {
        // Without a worker an uplink is refused; otherwise OfferUplink decides whether it is
        // taken.
        return worker_ && worker_->OfferUplink(sn, rssi, snr);
    });
    // A session that came back: a transmitter step asks the device again.
    mqtt_->SetSessionSink([this] {
        if (worker_) {
            worker_->MqttSessionStarted();
        }
    });
    MqttButtonChanged(lorawan::kMqttImageStopped, "Начать подключение к MQTT серверу...");
    timer1_.start();
    probe_timer_.start();
    // Each probe also runs once straight away, so the readiness marks do not wait 10 or 5 seconds
    // for the first timer tick.
    ProbeSerialServer();
    printer_timer_.start();
    ProbePrinter();
    UpdateControls();
}

// Gives the debug panel its saved width, capped so that at least 100 pixels are left for the main
// area. Example: a splitter 1000 wide with a 5-pixel handle gives total 995; a debug_width_ of 300
// gives min(300, 895) = 300, so the sizes are {695, 300}. With total 80, the cap is max(-20, 0) =
// 0 and the panel gets no width.
void TFormTuQor::ApplyDebugWidth() {
    // Sizes set before the window is laid out are scaled by the splitter and
    // the panel would shrink at every start.
    const int total = ui_->Splitter1->width() - ui_->Splitter1->handleWidth();
    const int panel = std::min(debug_width_, std::max(total - 100, 0));
    ui_->Splitter1->setSizes({total - panel, panel});
}

void TFormTuQor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Queued with a zero delay so it runs after the layout has given the splitter its real width.
    // It is done on every show, not only the first.
    QTimer::singleShot(0, this, [this] { ApplyDebugWidth(); });
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Restores the saved placement within the desktop built from every screen. QRect's right and
// bottom are inclusive, so 1 is added to get the outer edge: a screen 1920 wide at x 0 has right()
// 1919, stored as 1920.
void TFormTuQor::FormShow() {
    // The placement is the client area's, so it reads back exactly.
    const QRect now = geometry();
    config::FormGeometry form{"FormTuQor", now.x(), now.y(), now.width(), now.height()};
    std::vector<config::ScreenRect> monitors;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->geometry();
        monitors.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    config::RestoreFormPlacement(form, config::DesktopRect(monitors));
    setGeometry(form.left, form.top, form.width, form.height);
    // The MQTT connection is switched on at every start (a client identifier
    // is made first when there is none).
    mqtt_->FirstShow();
}

// Returns true when nothing is waiting or when a last flush writes everything. Otherwise the
// operator is asked, and the message says whether the records are in the recovery file or will be
// lost, according to left.recoverable.
bool TFormTuQor::ConfirmCloseWithUnarchived() {
    if (ui_->TabSheetTest->PendingRecords() == 0) {
        return true;
    }
    const engine::ArchiveResult left = ui_->TabSheetTest->FlushArchive();  // once more
    if (left.pending == 0) {
        return true;
    }
    const QString kept =
        left.recoverable ? "Они сохранены в файле " +
                               Q(config::DataFolder + engine::ResultsArchive::kRecoveryName) +
                               " и будут записаны в архив при следующем запуске."
                         : "Сохранить их не удалось: после закрытия программы они будут потеряны.";
    return AskYesNo(this,
                    QString("Результаты испытаний не записаны в архив: %1.\n").arg(left.pending) +
                        Q(left.Message()) + "\n" + kept + "\nЗакрыть программу?",
                    "Внимание");
}

// Asks about unarchived verdicts first and about a running test second; a No to either keeps the
// window open. Both questions are skipped once teardown has run or after CloseUnasked. Save errors
// are shown in a message only on the asked path.
void TFormTuQor::closeEvent(QCloseEvent* event) {
    // Verdicts that wait for the archive: the operator decides (a signal
    // closes without asking; they stay in the recovery file).
    if (!closed_ && !close_unasked_ && !ConfirmCloseWithUnarchived()) {
        event->ignore();
        return;
    }
    // Leaving in the middle of a run breaks it off (the device is switched
    // off on the way out): ask first.
    if (!closed_ && !close_unasked_ && worker_ && worker_->state.load() == engine::kStateTesting &&
        !AskYesNo(this, "Идёт тестирование.\nПрервать тестирование и закрыть программу?",
                  "Внимание")) {
        event->ignore();
        return;
    }
    FormClose(!close_unasked_);
    event->accept();
}

// The flag is never cleared; the return value is close()'s result.
bool TFormTuQor::CloseUnasked() {
    close_unasked_ = true;
    return close();
}

// Timers stop first so that no tick or probe touches the worker or the settings during teardown.
// MQTT and the worker are stopped before the reports and settings are written, and mqtt_ is
// destroyed before the settings are closed, because it was built from that settings object.
void TFormTuQor::FormClose(bool may_ask) {
    if (closed_) {
        return;
    }
    closed_ = true;
    timer1_.stop();
    probe_timer_.stop();
    printer_timer_.stop();
    StopMqtt();
    StopBusThread();
    QStringList problems;
    std::string reports_problem;
    if (!labels::LabelReportList.SaveToFile(config::DataFolder + "Reports.ini", &reports_problem)) {
        problems << Q(reports_problem);
    }
    if (config::SettingsIni) {
        config::TFastIniFile& ini = *config::SettingsIni;
        const QList<int> sizes = ui_->Splitter1->sizes();
        // The width is saved only from a visible panel with a positive width, so a hidden panel
        // keeps the width stored earlier.
        if (ui_->PanelDebug->isVisible() && sizes.size() == 2 && sizes[1] > 0) {
            WriteSetting(ini, k::PanelDebugWidth, sizes[1]);
        }
        const QRect g = geometry();
        ui_->TabSheetTest->SaveLayout(ini);
        config::SaveFormPlacement(
            config::FormGeometry{"FormTuQor", g.x(), g.y(), g.width(), g.height()});
        WriteSetting(ini, k::SkinName, CurrentSkin().toStdString());
        WriteSetting(ini, k::SkinDir, SkinFolder().toStdString());
        // The file is written only when something changed; a failure adds its text to problems.
        if (ini.Modified() && !ini.Save()) {
            problems << Q(ini.SaveProblem());
        }
    }
    mqtt_.reset();
    config::CloseSettings();
    // A failed save is never silent: in a message while someone can answer
    // it, on stderr (the journal) always.
    for (const QString& problem : problems) {
        // Every problem goes to stderr, whether or not a dialog may be shown.
        std::fprintf(stderr, "kalvet: %s\n", problem.toUtf8().constData());
    }
    if (may_ask && !problems.isEmpty()) {
        ShowError(this, problems.join("\n"), "Ошибка");
    }
}

// Stops the current worker first and builds the new one from the settings. The time-out is clamped
// to the TimeOut setting's range, and debug comes from debug_flag_. The port comes from the
// injected factory, else nullptr. The started hook sees the worker before Start, so it can adjust
// it before the thread runs.
void TFormTuQor::RestartBusThread() {
    StopBusThread();
    config::TFastIniFile& ini = *config::SettingsIni;
    engine::BusTuConfig cfg;
    cfg.port_number = ReadSetting(ini, k::ComPort);
    cfg.device = ReadSetting(ini, k::ComDevice);
    cfg.timeout = static_cast<uint32_t>(k::TimeOut.Clamp(ReadSetting(ini, k::TimeOut)));
    cfg.debug = debug_flag_;
    cfg.data_folder = config::DataFolder;
    worker_ = std::make_unique<engine::TBusTuThread>(
        cfg, parts_.port ? parts_.port() : nullptr,
        parts_.clock != nullptr ? *parts_.clock : base::SystemClock(), this);
    worker_->sn_attempts = ReadSetting(ini, k::SerNumAtt);
    worker_->sn_timeout_s = ReadSetting(ini, k::SerNumTimeout);
    worker_->settings = engine::LoadTestSettings(ini);
    const std::string host = ReadSetting(ini, k::SerNumHost);
    worker_->serial_numbers =
        parts_.serial_numbers ? parts_.serial_numbers(host) : services::SerialNumbersFrom(host);
    if (parts_.started) {
        parts_.started(*worker_);
    }
    worker_->Start();
}

void TFormTuQor::StopBusThread() {
    // Terminate asks the worker to stop, WaitFor blocks until it has ended, and only then is the
    // object destroyed.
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

// True only with a worker whose state is past kStateWaitingTu, which relies on the numeric order
// of the state constants.
bool TFormTuQor::Connected() {
    return worker_ && worker_->state.load() > engine::kStateWaitingTu;
}

config::TFastIniFile& TFormTuQor::Settings() {
    return *config::SettingsIni;
}

void TFormTuQor::SetStatusText(int panel, const QString& text) {
    // panel indexes panels_, so only 0, 1 and 2 exist.
    panels_[panel]->setText(text);
}

void TFormTuQor::EnableStart(bool on) {
    ui_->ButtonStartTest->setEnabled(on);
}

bool TFormTuQor::IsCurrentTab(const QWidget* tab) {
    return ui_->PageControl1->currentWidget() == tab;
}

void TFormTuQor::ShowTab(QWidget* tab) {
    ui_->PageControl1->setCurrentWidget(tab);
}

void TFormTuQor::ShowNotice(const QString& text) {
    // Over the panels for a while, then the panels come back by themselves.
    constexpr int kNoticeMs = 15000;
    ui_->StatusBar1->showMessage(text, kNoticeMs);
}

// Keys obey the same rules as the button: the Test tab must be showing and Start must be enabled.
void TFormTuQor::StartFromKeyboard() {
    if (IsCurrentTab(ui_->TabSheetTest) && ui_->ButtonStartTest->isEnabled()) {
        ui_->TabSheetTest->ButtonStartTestClick();
    }
}

// Skipped when the setting is off, when there are no settings, or while any call on background_
// runs. That member is shared with the serial-number request and the update check, so either of
// those also postpones the probe.
void TFormTuQor::ProbeSerialServer() {
    if (!config::SettingsIni || !ReadSetting(*config::SettingsIni, k::UseSerNumServer) ||
        background_.Running() > 0) {
        return;
    }
    const std::string host = ReadSetting(*config::SettingsIni, k::SerNumHost);
    std::function<bool(const std::string&)> probe =
        parts_.server_reachable ? parts_.server_reachable
                                : [](const std::string& h) { return services::ServerReachable(h); };
    background_.Run<bool>([probe, host] { return probe(host); },
                          [this](bool reachable) {
                              // The answer is stored as 1 or 0, which mark shows as green or red.
                              sernum_reachable_ = reachable ? 1 : 0;
                              ShowReadiness();
                          });
}

// Uses its own BackgroundCalls, so a slow printer check does not wait behind a server request.
// Queues are deduplicated: entries with printers "A", "" and "A" and a fallback of "B" give [A,
// B].
void TFormTuQor::ProbePrinter() {
    if (!config::SettingsIni || !ReadSetting(*config::SettingsIni, k::AutoPrint) ||
        labels::LabelReportList.Count() == 0 || printer_probe_.Running() > 0) {
        return;
    }
    // The queues the ticked templates print on, resolved as printing does
    // (the entry's printer, else "Printer"; unknown or none: the default).
    std::vector<std::string> queues;
    const std::string fallback = ReadSetting(*config::SettingsIni, k::Printer);
    for (int i = 0; i < labels::LabelReportList.Count(); ++i) {
        const std::string name = labels::LabelReportList.At(i)->Printer;
        const std::string queue = name.empty() ? fallback : name;
        if (std::find(queues.begin(), queues.end(), queue) == queues.end()) {
            queues.push_back(queue);
        }
    }
    printer_probe_.Run<QString>(
        [queues] {
            for (const std::string& queue : queues) {
                std::string shown = queue;
                std::string problem = label_engine::PrinterProblem(queue, true);
                // A queue that is not found is checked again as the default printer (the empty
                // name) and is shown as "по умолчанию".
                if (problem == "принтер не найден") {
                    shown = "по умолчанию";
                    problem = label_engine::PrinterProblem("", true);
                }
                // The first queue with a problem ends the check; an empty result means every queue
                // is ready.
                if (!problem.empty()) {
                    return "принтер " + Q(shown) + " — " + Q(problem);
                }
            }
            return QString();
        },
        [this](QString problem) {
            printer_ready_ = problem.isEmpty() ? 1 : 0;
            printer_problem_ = problem;
            ShowReadiness();
        });
}

// Lists why the station is not ready; an empty list means ready. The printer is deliberately left
// out here.
QStringList TFormTuQor::NotReady() {
    QStringList reasons;
    if (!Connected()) {
        reasons << "нет связи с тестовым устройством";
    }
    // Without a session the device's uplinks are not seen (tests 9-11 fail);
    // no broker configured is the station's choice, not a fault.
    if (!ReadSetting(*config::SettingsIni, k::Server).empty() &&
        (!mqtt_ || mqtt_->ButtonImage() != lorawan::kMqttImageSession)) {
        reasons << "нет сессии с MQTT сервером";
    }
    if (ReadSetting(*config::SettingsIni, k::UseSerNumServer) && sernum_reachable_ == 0) {
        reasons << "сервер серийных номеров недоступен";
    }
    return reasons;
}

void TFormTuQor::ShowReadiness() {
    if (!config::SettingsIni) {
        return;
    }
    auto mark = [](int state, const QString& name) {
        // Above zero is green, zero is red, and any negative value is grey.
        const char* colour = state > 0 ? "#1e8e3e" : state == 0 ? "#c5221f" : "#9aa0a6";
        return QString("<span style=\"color:%1\">&#9679;</span>&nbsp;%2").arg(colour, name);
    };
    QString text = mark(Connected() ? 1 : 0, "ТУ");
    if (!ReadSetting(*config::SettingsIni, k::Server).empty()) {
        const bool session = mqtt_ && mqtt_->ButtonImage() == lorawan::kMqttImageSession;
        text += "&nbsp;&nbsp;" + mark(session ? 1 : 0, "MQTT");
    }
    if (ReadSetting(*config::SettingsIni, k::UseSerNumServer)) {
        text += "&nbsp;&nbsp;" + mark(sernum_reachable_, "Сервер S/N");
    }
    QStringList reasons = NotReady();
    if (ReadSetting(*config::SettingsIni, k::AutoPrint) && labels::LabelReportList.Count() > 0) {
        text += "&nbsp;&nbsp;" + mark(printer_ready_, "Принтер");
        // Said in the hint; a start is not refused for it (the label is
        // printed after the verdict, and the banner tells if it is not).
        if (printer_ready_ == 0) {
            reasons << printer_problem_;
        }
    }
    // Text and tooltip are set only when they change, because UpdateControls calls this on every
    // 200 ms tick.
    if (ui_->LabelReady->text() != text) {
        ui_->LabelReady->setText(text);
    }
    const QString hint =
        reasons.isEmpty() ? "Станция готова к тестированию" : "Не готово: " + reasons.join(", ");
    if (ui_->LabelReady->toolTip() != hint) {
        ui_->LabelReady->setToolTip(hint);
    }
}

// Starts without asking when nothing is missing; otherwise the operator sees the reasons and
// decides.
bool TFormTuQor::ConfirmStart() {
    const QStringList reasons = NotReady();
    if (reasons.isEmpty()) {
        return true;
    }
    return AskYesNo(this,
                    "Станция не готова к тестированию:\n- " + reasons.join("\n- ") +
                        "\n\nВсё равно начать тестирование?",
                    "Внимание");
}

TabPage* TFormTuQor::CurrentTab() {
    // Assumes every page of PageControl1 is a TabPage.
    return static_cast<TabPage*>(ui_->PageControl1->currentWidget());
}

void TFormTuQor::AddDebugLine(const QString& text) {
    // Lines are dropped, not kept back, while Stop Debug is checked or the panel is hidden.
    if (ui_->pmStopDebug->isChecked() || !ui_->PanelDebug->isVisibleTo(this)) {
        return;  // such lines are lost
    }
    ui_->ListBoxDebug->addItem(text);
    // Trims from the front so the newest 500 lines stay, then scrolls to the last one.
    while (ui_->ListBoxDebug->count() > kDebugLines) {
        delete ui_->ListBoxDebug->takeItem(0);
    }
    ui_->ListBoxDebug->setCurrentRow(ui_->ListBoxDebug->count() - 1);
}

void TFormTuQor::UpdateControls() {
    // Connected() is false without a worker, so worker_ is read only when it exists.
    ui_->ButtonStartTest->setEnabled(Connected() && worker_->state.load() != engine::kStateTesting);
    ui_->TabSheetTest->UpdateControls();
    ui_->TabSheetManul->UpdateControls();
    ui_->TabSheetSched->UpdateControls();
    ShowReadiness();
}

void TFormTuQor::Timer1Timer() {
    TabPage* tab = CurrentTab();
    // The status command 'S' is queued only on tabs that poll the unit and only while it is
    // connected.
    if (tab->PollsTuStatus() && Connected()) {
        worker_->QueueTuCommand('S', 0, nullptr);
    }
    tab->TimerTick();
    UpdateControls();
}

void TFormTuQor::mSetupClick() {
    if (!CheckSetupPassword()) {
        return;
    }
    TFormSetup setup(this, *config::SettingsIni, debug_flag_);
    ExecModal(setup);
    // Only a changed connection restarts the worker.
    if (setup.ConnectionChanged()) {
        RestartBusThread();
    }
}

void TFormTuQor::mPanelDebugClick() {
    const bool on = ui_->mPanelDebug->isChecked();
    const QList<int> sizes = ui_->Splitter1->sizes();
    // The width is remembered before hiding, so the panel comes back at the width it had.
    if (!on && sizes.size() == 2 && sizes[1] > 0) {
        debug_width_ = sizes[1];  // shown again at the width it had
    }
    ui_->PanelDebug->setVisible(on);
    if (on) {
        ApplyDebugWidth();
    }
    WriteSetting(*config::SettingsIni, k::PanelDebug, on);
}

void TFormTuQor::mTabSheetManulClick() {
    const bool on = ui_->mTabSheetManul->isChecked();
    ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheetManul), on);
    WriteSetting(*config::SettingsIni, k::Manul, on);
}

void TFormTuQor::mGetSerNumClick() {
    // The server may take its whole time-out: ask it off the GUI thread and
    // show the answer when it arrives.
    struct Answer {
        bool ok;
        std::string text;
    };
    const std::string host = ReadSetting(*config::SettingsIni, k::SerNumHost);
    const std::string fio = ReadSetting(*config::SettingsIni, k::FIO);
    // Disabled until the answer arrives, so this item has only one request open at a time.
    ui_->mGetSerNum->setEnabled(false);
    background_.Run<Answer>(
        [host, fio] {
            services::SERVER_SER_NUM record(host);
            const bool ok = record.Request(fio, 1);
            // On success the server's answer is shown; on failure its error text is.
            return Answer{ok, ok ? record.answer : record.ErrorText()};
        },
        [this](Answer a) {
            ui_->mGetSerNum->setEnabled(true);
            if (a.ok) {
                ShowInfo(this, Q(a.text), "Внимание");
            } else {
                ShowError(this, Q(a.text), "Ошибка");
            }
        });
}

void TFormTuQor::mCheckUpdateClick() {
    const std::string host = ReadSetting(*config::SettingsIni, k::UpdateHost);
    // Disabled until the release history arrives. OfferUpdate is given a callback that closes the
    // window.
    ui_->mCheckUpdate->setEnabled(false);
    background_.Run<services::HttpResult>([host] { return FetchReleaseHistory(host); },
                                          [this, host](services::HttpResult history) {
                                              ui_->mCheckUpdate->setEnabled(true);
                                              OfferUpdate(this, host, history, [this] { close(); });
                                          });
}

void TFormTuQor::mAboutClick() {
    TFormAbout about(this);
    ExecModal(about);
}

void TFormTuQor::OpenArchive(const char* file_name) {
    // The desktop's program for the file, else the program's own viewer.
    OpenArchiveFile(this, Q(config::DataFolder + file_name));
}

bool TFormTuQor::CheckSetupPassword() {
    if (password_accepted_) {
        return true;
    }
    const std::string password = ReadSetting(*config::SettingsIni, k::Password);
    if (password.empty()) {
        // An empty password lets setup open every time without setting password_accepted_.
        return true;  // not marked accepted: a password set later is asked for
    }
    TFormParol prompt(this, Q(password));
    if (ExecModal(prompt) == QDialog::Accepted) {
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
    ui_->ImageLed->setPixmap(LedPicture(t.led_image));
    ui_->ImageLed->setProperty("image", t.led_image);
    // Refreshed because a new LED picture comes with a change in the worker's state.
    UpdateControls();
}

void TFormTuQor::OnIdentity(engine::TBusTuThread& t) {
    const tulink::TuIdentity& id = t.Tu().Identity();
    ui_->LabelStendNum->setText(QString::number(id.stand));
    // Shows the software version as major.minor, for example 2.5.
    ui_->LabelPO->setText(QString("%1.%2").arg(id.major).arg(id.minor));
    UpdateControls();
}

void TFormTuQor::OnIdentityCleared(engine::TBusTuThread&) {
    ui_->LabelStendNum->clear();
    ui_->LabelPO->clear();
}

void TFormTuQor::OnJobResult(engine::TBusTuThread& t) {
    // A DALI read whose answer checks also shows the answer's bytes.
    const auto& answer = t.Tu().AnswerBuffer();
    // Status panel 1 shows the job's status line built from the job letter and the answer bytes,
    // and then the Manual tab gets the same result.
    panels_[1]->setText(Q(tab_logic::JobStatusLine(t.job_result, t.current_job.letter,
                                                   answer.data(), answer.size())));
    ui_->TabSheetManul->OnJobResult(t);
}

void TFormTuQor::OnTuStatus(engine::TBusTuThread& t) {
    ui_->TabSheetTest->OnTuStatus(t);
    ui_->TabSheetManul->OnTuStatus(t);
}

void TFormTuQor::OnActionText(engine::TBusTuThread& t) {
    ui_->TabSheetTest->OnActionText(t);
}

void TFormTuQor::OnStepRunning(engine::TBusTuThread& t) {
    ui_->TabSheetTest->OnStepRunning(t);
}

void TFormTuQor::OnStepPassed(engine::TBusTuThread& t) {
    ui_->TabSheetTest->OnStepPassed(t);
}

void TFormTuQor::OnStepFailed(engine::TBusTuThread& t) {
    ui_->TabSheetTest->OnStepFailed(t);
}

void TFormTuQor::OnTestPassed(engine::TBusTuThread& t) {
    // The Test tab archives the verdict first; then the run's values are kept for its labels, and
    // only after that does automatic printing start.
    ui_->TabSheetTest->OnTestPassed(t);
    RememberLabelRun(t);  // the values of this run on its labels, now or reprinted
    // Labels of the new device, without any question, before the worker goes on.
    if (ReadSetting(*config::SettingsIni, k::AutoPrint)) {
        // A label not printed turns the banner red: the operator must not let
        // the device leave without one, and a message would hold the worker.
        PrintAfterTest(t);
    }
}

void TFormTuQor::PrintAfterTest(engine::TBusTuThread& t) {
    config::TFastIniFile& ini = *config::SettingsIni;
    label_jobs_->SetTimeoutSeconds(ReadSetting(ini, k::LabelJobTimeout));
    // The jobs are followed on threads of their own: the worker goes on at
    // once, and a label that does not come out reaches the banner later.
    ui_->TabSheetTest->ShowLabelErrors(
        label_jobs_->Print(this, LabelSerialText(&t, ini), Q(ReadSetting(ini, k::NSer))));
}

void TFormTuQor::OnDayRead(engine::TBusTuThread& t) {
    // The schedule notifications below are passed straight on to the Sched tab.
    ui_->TabSheetSched->OnDayRead(t);
}

void TFormTuQor::OnDaysRead(engine::TBusTuThread& t) {
    ui_->TabSheetSched->OnDaysRead(t);
}

void TFormTuQor::OnDayWritten(engine::TBusTuThread& t) {
    ui_->TabSheetSched->OnDayWritten(t);
}

void TFormTuQor::OnDaysWritten(engine::TBusTuThread& t) {
    ui_->TabSheetSched->OnDaysWritten(t);
}

void TFormTuQor::OnChecksumRead(engine::TBusTuThread& t) {
    ui_->TabSheetSched->OnChecksumRead(t);
}

void TFormTuQor::MqttButtonChanged(int image, const std::string& hint) {
    ui_->ButtonMqtt->setIcon(QIcon(MqttPicture(image)));
    ui_->ButtonMqtt->setToolTip(Q(hint));
    // The "image" property mirrors the icon shown, and the MQTT button's state can be read back
    // from it.
    ui_->ButtonMqtt->setProperty("image", image);
}

void TFormTuQor::StatusPanel2Changed(const std::string& text) {
    panels_[2]->setText(Q(text));
}

}  // namespace ui
