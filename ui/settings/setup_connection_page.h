#pragma once

#include <QStringList>

#include "ui/settings/setup_page.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;

namespace ui {

// Tab " Подключение ": the test unit's port, answer time-out and debug log.
// These apply at once (Apply), not when the dialog closes. Besides the ports
// the system reports, any device path can be typed (a udev link, the bench's
// pseudo-terminal); such a path stays listed after another port is chosen.
class SetupConnectionPage : public SetupPage {
    Q_OBJECT
  public:
    // debug_flag: the window's debug-log flag, the box's starting value.
    SetupConnectionPage(QWidget* parent, config::TFastIniFile& ini, bool& debug_flag);

    // Writes what differs from the stored values; true when anything did.
    bool Apply();
    void Save() override {}

  signals:
    void PortClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A typed device path: listed, chosen and applied; an empty one is nothing.
    void TakeTypedPath();
    // Device paths configured or typed in this program run, listed at every
    // opening even when the system does not report them.
    static QStringList& KnownPaths();
    static void RememberPath(const QString& path);
    // The list's item for path, added when missing.
    QListWidgetItem* AddPath(const QString& path);

    bool& debug_flag_;
    QListWidget* ports_;
    QLineEdit* path_;
    QSpinBox* timeout_;
    QCheckBox* debug_;
};

}  // namespace ui
