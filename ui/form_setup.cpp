/*
 * Builds the settings dialog from seven tabs whose controls are registered by setting key in
 * edits_ and checks_, each filled from the ini when built. Two save paths share those maps.
 * ApplyConnection compares the port list, time-out box, debug box and password with the ini and
 * saves at once when port, device, time-out or debug differ; it runs on every tab switch, port
 * click and focus loss of the filtered controls. WriteAll copies the other fields back whenever
 * the dialog closes, while the printer and skin choices take effect the moment they are picked.
 */
#include "ui/form_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "base/text_helpers.h"
#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "link/com.h"
#include "ui/skins.h"

namespace ui {

namespace k = config::settings;
using config::ReadSetting;
using config::WriteSetting;

namespace {

// Short converters between std::string and QString, used wherever settings meet widgets.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

// The standard organisation prefix of the "Стандарт" button.
constexpr int kStandardOui[4] = {0x70, 0xB3, 0xD5, 0x00};

// Two upper-case hex digits of the low byte, zero-padded: 10 gives "0A", and 300 gives 300 & 0xFF
// = 44, shown as "2C".
QString Hex2(int v) {
    return QString("%1").arg(v & 0xFF, 2, 16, QChar('0')).toUpper();
}

// The threshold keys in the order the dialog writes them.
const char* const kThresholds[18] = {
    "Lev1Min",    "Lev1Max",    "Lev2Min",  "Lev2Max",  "UMin",          "UMax",
    "I0Min",      "I0Max",      "IMin",     "IMax",     "Moso255Min",    "Moso255Max",
    "Moso128Min", "Moso128Max", "Moso1Min", "Moso1Max", "Philips128Min", "Philips128Max"};

}  // namespace

// debug_flag is held by reference, so ApplyConnection changes the caller's flag directly.
TFormSetup::TFormSetup(QWidget* owner, config::TFastIniFile& ini, bool& debug_flag)
    : QDialog(owner), ini_(ini), debug_flag_(debug_flag) {
    setObjectName("FormSetup");
    setWindowTitle("Настройки программы");
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    tabs_->addTab(TestingTab(), " Тестирование ");
    tabs_->addTab(ConnectionTab(), " Подключение ");
    tabs_->addTab(LoraTab(), " Сервер LoRa ");
    tabs_->addTab(SecurityTab(), " Безопасность ");
    tabs_->addTab(LabelTab(), " Этикетка ");
    tabs_->addTab(SerialTab(), "Сер. номера");
    tabs_->addTab(LookTab(), " Оформление ");
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout();
    // Opens the data folder in the desktop file manager; the result of openUrl is ignored, so a
    // failure is not reported.
    auto* folder = new QPushButton("Открыть папку программы", this);
    connect(folder, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(config::DataFolder))); });
    buttons->addWidget(folder);
    buttons->addStretch(1);
    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("ButtonClose");
    close->setDefault(true);
    // accept goes through done, so closing with this button writes all settings like any other way
    // of closing.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Leaving the connection page applies its settings.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { ApplyConnection(); });
}

// The edit is stored under its key, and a second edit with the same key would replace the map
// entry; the object name becomes "Edit" plus the key, e.g. "EditServer".
QLineEdit* TFormSetup::AddEdit(const std::string& key, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(Q("Edit" + key));
    edits_[key] = edit;
    return edit;
}

QCheckBox* TFormSetup::AddCheck(const std::string& key, const QString& caption, bool value) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(Q("CheckBox" + key));
    box->setChecked(value);
    checks_[key] = box;
    return box;
}

// The box goes into checks_ like any check, but WriteAll never reads it; unchecking restores the
// masking.
QCheckBox* TFormSetup::AddShowBox(const std::string& key, QLineEdit* password) {
    password->setEchoMode(QLineEdit::Password);
    QCheckBox* show = AddCheck(key, "Показать", false);
    connect(show, &QCheckBox::toggled, password, [password](bool on) {
        password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    return show;
}

QWidget* TFormSetup::TestingTab() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    struct Row {
        const char* group;
        const char* row;
        int first;  // index into kThresholds
    };
    const Row rows[9] = {{"Датчик освещённости (Тест 2)", "БУС открыт", 0},
                         {"Датчик освещённости (Тест 2)", "БУС закрыт", 2},
                         {"Напряжение U220 (Тест 3)", "", 4},
                         {"Измерение тока (Тест 4)", "Без нагрузки", 6},
                         {"Измерение тока (Тест 4)", "С нагрузкой", 8},
                         {"Измерение U10 (MOSO) (Тест 4)", "DIMM=255", 10},
                         {"Измерение U10 (MOSO) (Тест 4)", "DIMM=128", 12},
                         {"Измерение U10 (MOSO) (Тест 4)", "DIMM=1", 14},
                         {"Измерение U10 (PHILIPS) (Тест 5)", "DIMM=128", 16}};
    grid->addWidget(new QLabel("min", page), 0, 2);
    grid->addWidget(new QLabel("max", page), 0, 3);
    // Row 0 holds the min/max headers, so threshold row r goes to grid row r + 1, with keys
    // kThresholds[first] and kThresholds[first + 1] in columns 2 and 3. Example: "БУС закрыт" has
    // first 2, so Lev2Min and Lev2Max sit in grid row 2.
    for (int r = 0; r < 9; ++r) {
        grid->addWidget(new QLabel(rows[r].group, page), r + 1, 0);
        grid->addWidget(new QLabel(rows[r].row, page), r + 1, 1);
        for (int c = 0; c < 2; ++c) {
            const std::string key = kThresholds[rows[r].first + c];
            // A value missing from the ini falls back to the catalogue default for the key, parsed
            // as an integer.
            const config::SettingInfo* info = config::FindSetting("SETUP", key);
            grid->addWidget(AddEdit(key, QString::number(ini_.ReadInteger(
                                             "SETUP", key, base::TextToInt(info->def)))),
                            r + 1, 2 + c);
        }
    }
    // The single-value rows follow the nine threshold rows, starting at grid row 10; each row++
    // moves to the next line.
    int row = 10;
    grid->addWidget(new QLabel("Регистрация (Тест 9): Не более, с", page), row, 0, 1, 2);
    grid->addWidget(AddEdit("JoinTimeout", QString::number(ReadSetting(ini_, k::JoinTimeout))),
                    row++, 2);
    grid->addWidget(new QLabel("Приёмник (Тест 10): RSSI не менее", page), row, 0, 1, 2);
    grid->addWidget(AddEdit("RssiRxMin", QString::number(ReadSetting(ini_, k::RssiRxMin))), row++,
                    2);
    grid->addWidget(new QLabel("Передатчик (Тест 11): RSSI не менее", page), row, 0, 1, 2);
    grid->addWidget(AddEdit("RssiTxMin", QString::number(ReadSetting(ini_, k::RssiTxMin))), row++,
                    2);
    grid->addWidget(new QLabel("Акселерометр (Тест 12)", page), row, 0);
    grid->addWidget(AddCheck("AccelTest", "Выполнять проверку", ReadSetting(ini_, k::AccelTest)),
                    row++, 1);
    grid->addWidget(new QLabel("GPS приёмник (Тест 13)", page), row, 0);
    grid->addWidget(AddCheck("GpsTest", "Выполнять проверку", ReadSetting(ini_, k::GpsTest)), row++,
                    1);
    // The stretch under the last row keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TFormSetup::ConnectionTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(" Последовательный порт ", page));
    ports_ = new QListWidget(page);
    ports_->setObjectName("ListBoxPorts");
    std::vector<tulink::PortItem> found;
    tulink::ListPorts(found);
    const int com_port = ReadSetting(ini_, k::ComPort);
    const std::string device = ReadSetting(ini_, k::ComDevice);
    for (const tulink::PortItem& p : found) {
        auto* item = new QListWidgetItem(Q(p.name), ports_);
        // The number kept in UserRole is what ApplyConnection writes to ComPort; 0 marks an entry
        // that is stored by its name as ComDevice instead.
        item->setData(Qt::UserRole, p.number);
    }
    // The configured device (a pseudo-terminal, say) is offered even when the
    // system does not list it.
    if (!device.empty() && ports_->findItems(Q(device), Qt::MatchExactly).isEmpty()) {
        (new QListWidgetItem(Q(device), ports_))->setData(Qt::UserRole, 0);
    }
    for (int i = 0; i < ports_->count(); ++i) {
        QListWidgetItem* item = ports_->item(i);
        // A stored device wins over the port number. Example: with device empty and ComPort 3, the
        // row whose number is 3 is selected; with a device set, the row whose text equals it
        // exactly is. No match leaves no row selected, and ApplyConnection then takes port 1.
        const bool match = device.empty() ? item->data(Qt::UserRole).toInt() == com_port
                                          : S(item->text()) == device;
        if (match) {
            ports_->setCurrentRow(i);
            break;
        }
    }
    connect(ports_, &QListWidget::itemClicked, this, [this] { ApplyConnection(); });
    layout->addWidget(ports_, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel("Таймаут, мс", page));
    timeout_ = new QSpinBox(page);
    timeout_->setObjectName("UpDownTimeOut");
    timeout_->setRange(50, 5000);  // the field shows the clamped value
    timeout_->setValue(ReadSetting(ini_, k::TimeOut));
    // Losing focus on the time-out box, the debug box or the password edit runs ApplyConnection
    // through eventFilter.
    timeout_->installEventFilter(this);
    row->addWidget(timeout_);
    row->addStretch(1);
    layout->addLayout(row);
    // The box starts from the ini value, falling back to the caller's current flag when the key is
    // absent.
    QCheckBox* debug = AddCheck("Debug", " Отладочная информация (bus.log)",
                                ini_.ReadBool("SETUP", "Debug", debug_flag_));
    debug->installEventFilter(this);
    layout->addWidget(debug);
    return page;
}

QWidget* TFormSetup::LoraTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow("Адрес", AddEdit("Server", Q(ReadSetting(ini_, k::Server))));
    form->addRow("Порт", AddEdit("Port", Q(ReadSetting(ini_, k::Port))));
    form->addRow("ApplicationID", AddEdit("ApplicationID", Q(ReadSetting(ini_, k::ApplicationID))));
    form->addRow("Логин", AddEdit("Login", Q(ReadSetting(ini_, k::Login))));
    QLineEdit* password = AddEdit("PasswordMQTT", Q(ReadSetting(ini_, k::PasswordMQTT)));
    QCheckBox* show = AddShowBox("ShowMqtt", password);
    auto* pass_row = new QHBoxLayout();
    pass_row->addWidget(password);
    pass_row->addWidget(show);
    form->addRow("Пароль", pass_row);
    form->addRow("Идентификатор", AddEdit("ClientID", Q(ReadSetting(ini_, k::ClientID))));
    auto* oui_row = new QHBoxLayout();
    // The four organisation values are read as numbers and shown as two hex digits each; WriteAll
    // parses them back as hex.
    const config::IntSetting ouis[4] = {k::OUI1, k::OUI2, k::OUI3, k::OUI4};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = AddEdit("OUI" + std::to_string(i + 1), Hex2(ReadSetting(ini_, ouis[i])));
        // Two characters are enough for one byte in hex.
        e->setMaxLength(2);
        e->setToolTip("Введите значение в HEX виде 00...FF");
        oui_row->addWidget(e);
    }
    auto* standard = new QPushButton("Стандарт", page);
    // Only fills the four edits; nothing is stored until the dialog closes.
    connect(standard, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 4; ++i) {
            edits_.at("OUI" + std::to_string(i + 1))->setText(Hex2(kStandardOui[i]));
        }
    });
    oui_row->addWidget(standard);
    form->addRow("Организация", oui_row);
    form->addRow(AddCheck("LogMQTT", "Протокол (MQTT.log)", ReadSetting(ini_, k::LogMQTT)));
    auto* ssl = new QCheckBox("  ssl", page);
    ssl->setEnabled(false);
    form->addRow(ssl);
    return page;
}

QWidget* TFormSetup::SecurityTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Пароль доступа к настройкам программы\nи функциям записи", page));
    // The password edit is filtered too, so a typed password is written as soon as it loses focus.
    QLineEdit* password = AddEdit("Password", Q(ReadSetting(ini_, k::Password)));
    password->installEventFilter(this);
    layout->addWidget(password);
    layout->addWidget(AddShowBox("ShowPassword", password));
    layout->addWidget(new QLabel("Оставьте поле ввода пустым для отмены пароля", page));
    layout->addStretch(1);
    return page;
}

QWidget* TFormSetup::LabelTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(AddCheck("AutoPrint", "Печать этикеток после успешного тестирования",
                          ReadSetting(ini_, k::AutoPrint)));
    printers_ = new QComboBox(page);
    printers_->setObjectName("ComboBoxPrinter");
    printers_->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 when the stored printer is not among those installed, which leaves the box
    // with no selection.
    printers_->setCurrentIndex(printers_->findText(Q(ReadSetting(ini_, k::Printer))));
    // The printer clicked last is kept at once.
    connect(printers_, &QComboBox::activated, this,
            [this] { WriteSetting(ini_, k::Printer, S(printers_->currentText())); });
    form->addRow("Принтер этикетки", printers_);
    form->addRow("Версия ПО", AddEdit("VerPo", Q(ReadSetting(ini_, k::VerPo))));
    form->addRow("Номер серии", AddEdit("NSer", Q(ReadSetting(ini_, k::NSer))));
    return page;
}

QWidget* TFormSetup::SerialTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(AddCheck("UseSerNumServer", "Получать серийные номера от сервера",
                          ReadSetting(ini_, k::UseSerNumServer)));
    form->addRow("Сервер", AddEdit("SerNumHost", Q(ReadSetting(ini_, k::SerNumHost))));
    form->addRow("ФИО наладчика", AddEdit("FIO", Q(ReadSetting(ini_, k::FIO))));
    form->addRow("Количество попыток",
                 AddEdit("SerNumAtt", QString::number(ReadSetting(ini_, k::SerNumAtt))));
    form->addRow("Таймаут, сек",
                 AddEdit("SerNumTimeout", QString::number(ReadSetting(ini_, k::SerNumTimeout))));
    return page;
}

QWidget* TFormSetup::LookTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    skins_ = new QComboBox(page);
    skins_->setObjectName("SkinSelector");
    skins_->addItems(SkinNames());
    // The skin is not written to the ini here; the main window stores the current skin when it
    // closes.
    skins_->setCurrentText(CurrentSkin());
    // A chosen skin applies at once; the window keeps it when it closes.
    connect(skins_, &QComboBox::currentTextChanged, this, [](const QString& s) { ApplySkin(s); });
    form->addRow("Оформление", skins_);
    return page;
}

// Only focus loss triggers an apply; every event still goes on to the base filter, so none is
// swallowed.
bool TFormSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        ApplyConnection();
    }
    return QDialog::eventFilter(watched, event);
}

// Writes only what differs from the ini, so a repeated call with nothing new saves nothing.
void TFormSetup::ApplyConnection() {
    bool changed = false;
    QListWidgetItem* item = ports_->currentItem();
    // No selection counts as port 1; a named entry (UserRole 0) gives number 0 and its text as the
    // device.
    const int number = item != nullptr ? item->data(Qt::UserRole).toInt() : 1;
    const std::string device =
        item != nullptr && item->data(Qt::UserRole).toInt() == 0 ? S(item->text()) : "";
    // Number 0 never overwrites ComPort, so picking a named entry keeps the last numbered port and
    // sets only ComDevice, while picking a numbered port clears ComDevice to empty.
    if (number != 0 && number != ReadSetting(ini_, k::ComPort)) {
        WriteSetting(ini_, k::ComPort, number);
        changed = true;
    }
    if (device != ReadSetting(ini_, k::ComDevice)) {
        WriteSetting(ini_, k::ComDevice, device);
        changed = true;
    }
    // The spin box range 50..5000 fits in int16_t, so the cast keeps every value the box can hold.
    if (static_cast<int16_t>(timeout_->value()) != ReadSetting(ini_, k::TimeOut)) {
        WriteSetting(ini_, k::TimeOut, timeout_->value());
        changed = true;
    }
    const bool debug = checks_.at("Debug")->isChecked();
    // The shared flag is updated as well, so the main window's next bus restart uses the new debug
    // setting.
    if (debug != debug_flag_) {
        debug_flag_ = debug;
        WriteSetting(ini_, k::Debug, debug);
        changed = true;
    }
    const std::string password = S(edits_.at("Password")->text());
    // The stored value is the trimmed text; a password change does not set changed, so on its own
    // it causes neither a save here nor a bus restart, and the save at close stores it.
    if (password != ReadSetting(ini_, k::Password)) {
        WriteSetting(ini_, k::Password, S(edits_.at("Password")->text().trimmed()));
    }
    // connection_changed_ only ever turns true; the owner reads it after the dialog closes to
    // decide on a restart.
    if (changed) {
        ini_.Save();
        connection_changed_ = true;
    }
}

// Reads back every registered field, with numbers converted by TextToInt; port, device, time-out,
// debug, password, printer and skin are left to the other save paths.
void TFormSetup::WriteAll() {
    auto text = [this](const char* key) { return S(edits_.at(key)->text()); };
    auto number = [this](const char* key) { return base::TextToInt(S(edits_.at(key)->text())); };
    WriteSetting(ini_, k::FIO, text("FIO"));
    WriteSetting(ini_, k::AutoPrint, checks_.at("AutoPrint")->isChecked());
    // The thresholds go under SETUP in kThresholds order, the same keys TestingTab read.
    for (const char* key : kThresholds) {
        ini_.WriteInteger("SETUP", key, number(key));
    }
    WriteSetting(ini_, k::Server, text("Server"));
    WriteSetting(ini_, k::Port, text("Port"));
    WriteSetting(ini_, k::ApplicationID, text("ApplicationID"));
    WriteSetting(ini_, k::Login, text("Login"));
    WriteSetting(ini_, k::PasswordMQTT, text("PasswordMQTT"));
    WriteSetting(ini_, k::ClientID, text("ClientID"));
    const config::IntSetting ouis[4] = {k::OUI1, k::OUI2, k::OUI3, k::OUI4};
    for (int i = 0; i < 4; ++i) {
        const std::string key = "OUI" + std::to_string(i + 1);
        // The mask keeps the stored value within 0..255 whatever the hex parse returns.
        WriteSetting(ini_, ouis[i], base::HexToInt(S(edits_.at(key)->text())) & 0xFF);
    }
    WriteSetting(ini_, k::LogMQTT, checks_.at("LogMQTT")->isChecked());
    WriteSetting(ini_, k::VerPo, text("VerPo"));
    WriteSetting(ini_, k::NSer, text("NSer"));
    WriteSetting(ini_, k::JoinTimeout, number("JoinTimeout"));
    WriteSetting(ini_, k::UseSerNumServer, checks_.at("UseSerNumServer")->isChecked());
    WriteSetting(ini_, k::RssiRxMin, number("RssiRxMin"));
    WriteSetting(ini_, k::RssiTxMin, number("RssiTxMin"));
    // The two serial-number settings are clamped to their catalogue ranges before they are stored.
    WriteSetting(ini_, k::SerNumAtt, k::SerNumAtt.Clamp(number("SerNumAtt")));
    WriteSetting(ini_, k::SerNumTimeout, k::SerNumTimeout.Clamp(number("SerNumTimeout")));
    WriteSetting(ini_, k::AccelTest, checks_.at("AccelTest")->isChecked());
    WriteSetting(ini_, k::GpsTest, checks_.at("GpsTest")->isChecked());
    WriteSetting(ini_, k::SerNumHost, text("SerNumHost"));
    // The dialog's placement is kept under the name "FormSetup".
    const QRect g = geometry();
    config::SaveFormPlacement(
        config::FormGeometry{"FormSetup", g.x(), g.y(), g.width(), g.height()});
    // One save at the end stores everything written above.
    ini_.Save();
}

void TFormSetup::done(int result) {
    // Every way of closing writes the settings (the connection step is not
    // run here: an unapplied port or time-out change is lost, as designed).
    WriteAll();
    QDialog::done(result);
}

}  // namespace ui
