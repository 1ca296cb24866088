#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "config/settings_catalog.h"

class QCheckBox;
class QLineEdit;

namespace ui {

// One tab of the settings dialog. Its fields are bound to keys of the
// settings catalogue: each is filled from its key when made and written back
// by Save (the dialog's closing step). A control's object name is "Edit" or
// "CheckBox" followed by its key.
class SetupPage : public QWidget {
    Q_OBJECT

  public:
    SetupPage(QWidget* parent, config::TFastIniFile& ini);

    // Writes every bound field, as it stands, in the order the fields were made.
    virtual void Save();

  signals:
    // Focus left a field whose change applies at once (the connection step).
    void ApplyingFieldLeft();

  protected:
    config::TFastIniFile& Ini() { return ini_; }

    // Decimal; stored with the key's limits (text that is not a number is 0).
    QLineEdit* IntEdit(const config::IntSetting& key);
    // Two upper-case hex digits; stored as the low 8 bits of the leading hex digits.
    QLineEdit* HexByteEdit(const config::IntSetting& key);
    QLineEdit* TextEdit(const config::TextSetting& key);
    QCheckBox* Check(const config::BoolSetting& key, const QString& caption);
    // Masks password; the box shows it in clear while checked.
    QCheckBox* ShowBox(const QString& name, QLineEdit* password);
    // Leaving widget raises ApplyingFieldLeft.
    void WatchFocus(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    config::TFastIniFile& ini_;
    std::vector<std::function<void()>> savers_;
};

QString Hex2(int value);

}  // namespace ui
