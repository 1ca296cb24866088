#pragma once

#include <QDialog>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace config {
class TFastIniFile;
}

namespace ui {

// The settings dialog: every setting of the station, by tab. Connection
// changes (port, time-out, debug log) are saved at once and noted in the
// connection-changed flag; everything else is written when the dialog closes.
class TFormSetup : public QDialog {
    Q_OBJECT
  public:
    TFormSetup(QWidget* owner, config::TFastIniFile& ini, bool& debug_flag);

    bool ConnectionChanged() const { return connection_changed_; }

    // The connection step: writes what changed and saves at once.
    void ApplyConnection();

    // Controls by their setting key ("Lev1Min", "Server", ...), for the window
    // and for tests.
    QLineEdit* Edit(const std::string& key) const { return edits_.at(key); }
    QCheckBox* Check(const std::string& key) const { return checks_.at(key); }
    QSpinBox* TimeOutBox() const { return timeout_; }
    QListWidget* Ports() const { return ports_; }
    QTabWidget* Tabs() const { return tabs_; }
    QComboBox* Printers() const { return printers_; }
    QComboBox* Skins() const { return skins_; }

  protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* TestingTab();
    QWidget* ConnectionTab();
    QWidget* LoraTab();
    QWidget* SecurityTab();
    QWidget* LabelTab();
    QWidget* SerialTab();
    QWidget* LookTab();
    QLineEdit* AddEdit(const std::string& key, const QString& text);
    QCheckBox* AddCheck(const std::string& key, const QString& caption, bool value);
    // "Показать": shows the masked password in clear while checked.
    QCheckBox* AddShowBox(const std::string& key, QLineEdit* password);
    void WriteAll();

    config::TFastIniFile& ini_;
    bool& debug_flag_;
    bool connection_changed_ = false;
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, QCheckBox*> checks_;
    QSpinBox* timeout_ = nullptr;
    QListWidget* ports_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* printers_ = nullptr;
    QComboBox* skins_ = nullptr;
};

}  // namespace ui
