/*
 * Turns the Manual tab's buttons and radio groups into jobs on the host's worker. These are
 * one-letter test-unit commands ('R', 'G', 'L', 'd') or BUS frames sent with letter 'D'. Every
 * send goes through MayRequest, which refuses without a worker or during a test; each radio group
 * keeps the last item it sent in a "sent" property, so a refused click can be undone. A 'D' job's
 * result records which BUS request is pending, and a later 'd' read decodes the waiting answer by
 * that kind into widget updates. ShowTuStatus shows the polled status and may queue the automatic
 * read, and TimerTick sends the periodic readings.
 */
#include "ui/manual/manual_tab.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <array>

#include "engine/bus_tu_thread.h"
#include "link/bus_frames.h"
#include "tab_logic/manual_requests.h"
#include "ui/common/qt_text.h"
#include "ui_manual_tab.h"

namespace ui {

namespace {

constexpr int kPeriodTicks = 10;  // 10 timer ticks of 200 ms: every 2 s
// The automatic DALI read is not queued again while the one queued waits
// for its turn (a status poll queued before it also sees the answer
// waiting); after this long it may be, in case the job was dropped.
constexpr qint64 kAutoReadPendingMs = 1000;

// Status flag colours: green when the flag is set, silver when clear; white means no valid status.
const QColor kGreen(0, 255, 0);
const QColor kSilver(192, 192, 192);

}  // namespace

// setupUi must run first: Buttons and the connections below use the form's widgets.
ManualTab::ManualTab(QWidget* parent) : TabPage(parent), ui_(std::make_unique<Ui::ManualTab>()) {
    ui_->setupUi(this);
    for (QLabel* shape : {ui_->ShapeButton, ui_->ShapeRele, ui_->ShapeDaliAns}) {
        PaintShape(shape, Qt::white);
    }
    connect(Buttons(ui_->RadioGroupRLed), &QButtonGroup::idClicked, this,
            [this](int item) { RadioGroupRLedClick(item); });
    connect(Buttons(ui_->RadioGroupGLed), &QButtonGroup::idClicked, this,
            [this](int item) { RadioGroupGLedClick(item); });
    connect(Buttons(ui_->RadioGroupRele), &QButtonGroup::idClicked, this,
            [this](int item) { RadioGroupReleClick(item); });
    // These two groups send nothing on a click; their checked ids are read when the write buttons
    // are pressed.
    cfg_if_ = Buttons(ui_->RadioGroupCfgIf);
    wr_mode_ = Buttons(ui_->RadioGroupWrMode);

    connect(ui_->SpeedButtonAskBusConfig, &QPushButton::clicked, this,
            [this] { SendBusRequest(tulink::kBusConfig); });
    connect(ui_->SpeedButtonCfgWrite, &QPushButton::clicked, this,
            [this] { SpeedButtonCfgWriteClick(); });
    connect(ui_->SpeedButtonAskBusState, &QPushButton::clicked, this,
            [this] { SendBusRequest(tulink::kBusState); });
    connect(ui_->SpeedButtonWriteBusMode, &QPushButton::clicked, this,
            [this] { SpeedButtonWriteBusModeClick(); });
    connect(ui_->SpeedButtonAskLora, &QPushButton::clicked, this,
            [this] { SendBusRequest(tulink::kBusLoraStats); });
    // The restart frame has its own builder, not BusRequest with a letter.
    connect(ui_->SpeedButtonBusRestart, &QPushButton::clicked, this,
            [this] { SendFrame(tulink::BusRestartRequest()); });
    connect(ui_->SpeedButtonBusMsg, &QPushButton::clicked, this,
            [this] { SendBusRequest(tulink::kBusSendMessage); });
    connect(ui_->SpeedButtonAskBusDaySched, &QPushButton::clicked, this,
            [this] { SpeedButtonAskBusDaySchedClick(); });
    connect(ui_->SpeedButtonWrDaySched, &QPushButton::clicked, this,
            [this] { SpeedButtonWrDaySchedClick(); });
    connect(ui_->SpeedButtonAccel, &QPushButton::clicked, this,
            [this] { SpeedButtonAccelClick(); });
    connect(ui_->SpeedButtonReadDali, &QPushButton::clicked, this, [this] { ReadDaliAnswer(); });
    // At most one periodic reading: each check box unchecks the other.
    connect(ui_->CheckBoxBusState, &QCheckBox::clicked, this,
            [this] { ui_->CheckBoxGpsAuto->setChecked(false); });
    connect(ui_->CheckBoxGpsAuto, &QCheckBox::clicked, this,
            [this] { ui_->CheckBoxBusState->setChecked(false); });
}

ManualTab::~ManualTab() = default;

// Only direct radio children are numbered, in findChildren order. "sent" starts at the form's
// checked item, so a first refused click goes back to it; with none checked, no property is set.
QButtonGroup* ManualTab::Buttons(QGroupBox* group) {
    // The group box's radio buttons, numbered in their order as items.
    auto* buttons = new QButtonGroup(group);
    int item = 0;
    for (QRadioButton* b : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        buttons->addButton(b, item++);
    }
    if (buttons->checkedId() >= 0) {
        buttons->setProperty("sent", buttons->checkedId());
    }
    return buttons;
}

void ManualTab::ShowConfigWrite() {
    ui_->SpeedButtonCfgWrite->setVisible(true);
}

void ManualTab::UpdateControls() {
    // By hand exactly when the automatic read is off (queued like the radio
    // groups' jobs, connected or not).
    ui_->SpeedButtonReadDali->setEnabled(!ui_->CheckBoxAutoDali->isChecked());
    // Only the BUS buttons follow the connection; the radio groups stay enabled.
    const bool connected = Host().Connected();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->SpeedButtonAskBusConfig, ui_->SpeedButtonAskBusState, ui_->SpeedButtonAskLora,
             ui_->SpeedButtonBusRestart, ui_->SpeedButtonBusMsg, ui_->SpeedButtonAskBusDaySched,
             ui_->SpeedButtonCfgWrite, ui_->SpeedButtonWriteBusMode, ui_->SpeedButtonWrDaySched}) {
        w->setEnabled(connected);
    }
}

// tick_ advances only while a periodic box is checked. With both unchecked it keeps its count, so
// re-checking resumes part-way through a period.
void ManualTab::TimerTick() {
    const bool state = ui_->CheckBoxBusState->isChecked();
    const bool position = ui_->CheckBoxGpsAuto->isChecked();
    if (!state && !position) {
        return;
    }
    // Ticks 1 to 9 return; the 10th resets the count and sends.
    if (++tick_ < kPeriodTicks) {
        return;
    }
    tick_ = 0;
    // Only while connected: a silent test unit would otherwise collect a
    // request every 2 s in the queue, all sent at once when it answers again.
    // Nor during a test, quietly: the operator did not click anything.
    if (Host().Connected() && MayRequest(false)) {
        // If both boxes were checked, the state request would win.
        SendBusRequest(state ? tulink::kBusState : tulink::kBusPosition);
    }
}

bool ManualTab::MayRequest(bool say_why) {
    engine::TBusTuThread* worker = Host().Worker();
    // With no worker the refusal is silent, even when say_why is set.
    if (worker == nullptr) {
        return false;
    }
    if (worker->state.load() == engine::kStateTesting) {
        if (say_why) {
            Host().ShowNotice(tab_logic::kManualRefusedTesting);
        }
        return false;
    }
    return true;
}

void ManualTab::SendFrame(const std::vector<uint8_t>& frame) {
    // An empty frame is never queued.
    if (!frame.empty() && MayRequest()) {
        Host().Worker()->QueueTuCommand('D', static_cast<uint8_t>(frame.size()), frame.data());
    }
}

void ManualTab::QueueTuCommand(char letter, uint8_t value) {
    if (MayRequest()) {
        Host().Worker()->QueueTuCommand(letter, 1, &value);
    }
}

void ManualTab::SendBusRequest(uint8_t letter) {
    SendFrame(tulink::BusRequest(letter));
}

void ManualTab::ReadDaliAnswer() {
    if (MayRequest()) {
        // The read command carries no data bytes.
        Host().Worker()->QueueTuCommand('d', 0, nullptr);
    }
}

bool ManualTab::RadioTaken(QGroupBox* box, int item) {
    // This finds the QButtonGroup that Buttons created as a direct child of the box.
    auto* group = box->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (MayRequest()) {
        group->setProperty("sent", item);
        return true;
    }
    // Refused: the group shows again what was last sent, not the click.
    const QVariant sent = group->property("sent");
    // Exclusivity is lifted so the clicked button can be unchecked with no other checked. Example:
    // sent 0 and a refused click on 2 leave 2 unchecked and 0 checked again.
    group->setExclusive(false);
    group->button(item)->setChecked(false);
    // Without a valid "sent" item the group ends with nothing checked.
    if (sent.isValid() && group->button(sent.toInt()) != nullptr) {
        group->button(sent.toInt())->setChecked(true);
    }
    group->setExclusive(true);
    return false;
}

void ManualTab::RadioGroupRLedClick(int item) {
    if (RadioTaken(ui_->RadioGroupRLed, item)) {
        QueueTuCommand('R', static_cast<uint8_t>(item));
    }
}

void ManualTab::RadioGroupGLedClick(int item) {
    if (RadioTaken(ui_->RadioGroupGLed, item)) {
        QueueTuCommand('G', static_cast<uint8_t>(item));
    }
}

void ManualTab::RadioGroupReleClick(int item) {
    if (!RadioTaken(ui_->RadioGroupRele, item)) {
        return;
    }
    QueueTuCommand('L', static_cast<uint8_t>(item));
    // Any item but 0 also puts the bus into manual mode at DIMM 0. Each of the two jobs passes
    // MayRequest on its own.
    if (item != 0) {
        SendFrame(tulink::BusSetModeRequest(tulink::kModeManual, 0));  // manual mode, DIMM 0
    }
}

void ManualTab::SpeedButtonCfgWriteClick() {
    tab_logic::ConfigTexts texts;
    texts.sn = ui_->EditCfgSerNum->text().toStdString();
    // The interface flag is true only when the group's item 1 is checked.
    texts.philips = cfg_if_->checkedId() == 1;
    texts.mode = ui_->ComboBoxCfgMode->currentIndex();
    texts.dimm = ui_->EditCfgDimm->text().toStdString();
    texts.level_on = ui_->EditCfgLevelOn->text().toStdString();
    texts.level_off = ui_->EditCfgLevelOff->text().toStdString();
    texts.time_zone = ui_->EditCfgTimeZone->text().toStdString();
    // The texts go to ConfigWriteFrame unchecked here; an empty frame from it sends nothing.
    SendFrame(tab_logic::ConfigWriteFrame(texts));
}

void ManualTab::SpeedButtonWriteBusModeClick() {
    SendFrame(
        tab_logic::ModeWriteFrame(wr_mode_->checkedId(), ui_->EditWrDimm->text().toStdString()));
}

bool ManualTab::AskDaySchedule(uint16_t index) {
    // Unlike SendFrame, this also needs a connection, and it reports whether the request was
    // queued.
    if (!Host().Connected() || !MayRequest()) {
        return false;
    }
    SendFrame(tab_logic::DayReadFrame(index));
    return true;
}

void ManualTab::SpeedButtonAskBusDaySchedClick() {
    const std::optional<uint16_t> index =
        tab_logic::DayIndex(ui_->EditDayNum->text().toStdString());
    if (!index) {
        Host().ShowNotice(tab_logic::kDayNumberOutOfRange);
        return;
    }
    if (!AskDaySchedule(*index)) {
        return;  // the fields keep what they show
    }
    // The fields are cleared only once the read is queued, so the answer fills empty fields.
    for (QLineEdit* e : {ui_->EditDayTime1, ui_->EditDayTime2, ui_->EditDayTime3, ui_->EditDayTime4,
                         ui_->EditDayTime5, ui_->EditDayDimm1, ui_->EditDayDimm2, ui_->EditDayDimm3,
                         ui_->EditDayDimm4, ui_->EditDayDimm5}) {
        e->clear();
    }
}

void ManualTab::SpeedButtonWrDaySchedClick() {
    const std::optional<uint16_t> index =
        tab_logic::DayIndex(ui_->EditDayNum->text().toStdString());
    if (!index) {
        Host().ShowNotice(tab_logic::kDayNumberOutOfRange);
        return;
    }
    const std::array<QLineEdit*, 5> times = {ui_->EditDayTime1, ui_->EditDayTime2,
                                             ui_->EditDayTime3, ui_->EditDayTime4,
                                             ui_->EditDayTime5};
    const std::array<QLineEdit*, 5> dimms = {ui_->EditDayDimm1, ui_->EditDayDimm2,
                                             ui_->EditDayDimm3, ui_->EditDayDimm4,
                                             ui_->EditDayDimm5};
    std::array<tab_logic::DayRowTexts, 5> rows;
    for (size_t k = 0; k < rows.size(); ++k) {
        // Each row pairs the time and DIMM fields of the same position, 1 to 5.
        rows[k] = {times[k]->text().toStdString(), dimms[k]->text().toStdString()};
    }
    SendFrame(tab_logic::DayWriteFrame(*index, rows));
}

void ManualTab::SpeedButtonAccelClick() {
    SendBusRequest(tulink::kBusPosition);
    // The fields are cleared right after queuing, before any answer comes back.
    ClearAccelGps();
}

void ManualTab::ClearAccelGps() {
    Apply(tab_logic::ClearAccelGps());
}

void ManualTab::Apply(const tab_logic::ShownList& shown) {
    for (const tab_logic::Shown& s : shown) {
        QWidget* w = findChild<QWidget*>(QString::fromStdString(s.control));
        // Controls missing from the form are skipped.
        if (w == nullptr) {
            continue;
        }
        switch (s.kind) {
            case tab_logic::Shown::kText:
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    label->setText(Q(s.text));
                } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    edit->setText(Q(s.text));
                }
                break;
            case tab_logic::Shown::kSelect:
                if (auto* combo = qobject_cast<QComboBox*>(w)) {
                    // An index past the combo's items shows no selection. Example: value 5 on a
                    // 3-item combo sets -1.
                    combo->setCurrentIndex(s.value < combo->count() ? s.value : -1);
                } else if (w == ui_->RadioGroupCfgIf) {
                    if (QAbstractButton* b = cfg_if_->button(s.value)) {
                        b->setChecked(true);
                    }
                }
                break;
            case tab_logic::Shown::kVisible:
                w->setVisible(s.value != 0);
                break;
            case tab_logic::Shown::kEnable:
                w->setEnabled(s.value != 0);
                break;
        }
    }
}

void ManualTab::PaintShape(QLabel* shape, const QColor& colour) {
    shape->setStyleSheet(QString("background: %1").arg(colour.name()));
    // The "colour" property holds the colour's #rrggbb name, e.g. "#00ff00" for kGreen.
    shape->setProperty("colour", colour.name());
}

void ManualTab::ShowTuAnswer(bool success, const engine::TASK& job, engine::TBusTuThread& t) {
    if (!success) {
        return;  // the status line says so; the labels keep their values
    }
    if (job.letter == 'D' && job.count >= 2) {
        // The second data byte of the BUS frame names the request, and its answer is decoded by
        // this kind later.
        pending_kind_ = job.data[1];
    } else if (job.letter == 'd') {
        // The read is done, so the next waiting answer may be read at once.
        auto_read_.invalidate();
        const auto& buffer = t.Tu().AnswerBuffer();
        const std::vector<uint8_t> frame = tab_logic::AcceptedAnswer(buffer.data(), buffer.size());
        if (!frame.empty()) {
            Apply(tab_logic::DecodeAnswer(pending_kind_, frame));
        }
        // The kind is cleared even when the answer is rejected, so automatic reads stop until
        // another BUS request is sent.
        pending_kind_ = 0;
    }
}

void ManualTab::ShowTuStatus(bool valid, engine::TBusTuThread& t) {
    // An invalid status blanks the readings and whitens the shapes, whether the tab is shown or
    // not.
    if (!valid) {
        for (QLabel* l : {ui_->LabelVolt, ui_->LabelU10, ui_->LabelDayl, ui_->LabelU3}) {
            l->clear();
        }
        for (QLabel* shape : {ui_->ShapeButton, ui_->ShapeRele, ui_->ShapeDaliAns}) {
            PaintShape(shape, Qt::white);
        }
        return;
    }
    // Only while this tab is shown: the status job is queued for the Test
    // tab too, and a hidden tab must not start DALI reads.
    if (!Host().IsCurrentTab(this)) {
        return;
    }
    const tulink::TuStatusInfo s = t.Tu().Status();
    ui_->LabelVolt->setText(QString::number(s.u220));
    ui_->LabelU10->setText(QString::number(s.u10));
    ui_->LabelDayl->setText(QString::number(s.dayl));
    // u3 is divided by 1000 before formatting, e.g. 3300 becomes 3.3.
    ui_->LabelU3->setText(Q(tab_logic::OneDecimal(s.u3 / 1000.0)));
    PaintShape(ui_->ShapeButton, (s.flags & tulink::kTuButton) != 0 ? kGreen : kSilver);
    PaintShape(ui_->ShapeRele, (s.flags & tulink::kTuRelayOn) != 0 ? kGreen : kSilver);
    const bool waiting = (s.flags & tulink::kTuAnswerWaiting) != 0;
    PaintShape(ui_->ShapeDaliAns, waiting ? kGreen : kSilver);
    // Example: a read queued at a poll at 0 ms is not repeated by a poll at 400 ms that still sees
    // the answer waiting; at 1200 ms it may be queued again.
    if (waiting && ui_->CheckBoxAutoDali->isChecked() && pending_kind_ != 0 &&
        !(auto_read_.isValid() && auto_read_.elapsed() < kAutoReadPendingMs) && MayRequest(false)) {
        auto_read_.start();
        ReadDaliAnswer();
    }
}

}  // namespace ui
