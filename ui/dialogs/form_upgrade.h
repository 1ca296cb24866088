#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "services/http_get.h"
#include "services/installer_download.h"
#include "services/program_version.h"
#include "services/release_history.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace ui {

// The releases newer than the running program, with their changes.
class TFormUpgrade : public QDialog {
    Q_OBJECT
  public:
    // running: the program's version; known: whether it could be read.
    TFormUpgrade(QWidget* owner, const services::ProgramVersion& running, bool known);

    // Fills the tree from the history text; the number of newer releases.
    int FillHistory(const std::string& text);
    services::ProgramVersion Newest() const { return history_.Newest(); }
    QTreeWidget* Tree() const { return tree_; }
    QLabel* VersionLabel() const { return version_; }

  private:
    services::ProgramVersion running_;
    services::ReleaseHistory history_;
    QLabel* version_;
    QTreeWidget* tree_;
};

// The installer download with a live progress bar; "Прервать" stops the
// transfer safely (nothing partial is left behind).
class TFormUpgradeLoad : public QDialog {
    Q_OBJECT
  public:
    // on_started: called once the installer was handed to the desktop (the
    // program then ends, so that the package can replace it).
    TFormUpgradeLoad(QWidget* owner, const services::ProgramVersion& newest,
                     std::function<void()> on_started);
    ~TFormUpgradeLoad() override;

    void Download(const std::string& url, const std::string& folder);
    QLabel* Progress() const { return progress_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* BreakButton() const { return break_; }
    services::InstallerDownload& Transfer() { return download_; }

  private:
    void Poll();

    QLabel* info_;
    QLabel* progress_;
    QProgressBar* bar_;
    QPushButton* break_;
    QTimer timer_;
    services::InstallerDownload download_;
    std::function<void()> on_started_;
};

// The whole update check of the main menu.
void CheckForUpdate(QWidget* owner, const std::string& host, std::function<void()> quit);
// The two halves of CheckForUpdate: the request (blocking; run it off the GUI
// thread) and what the window shows of its answer.
services::HttpResult FetchReleaseHistory(const std::string& host);
void OfferUpdate(QWidget* owner, const std::string& host, const services::HttpResult& history,
                 std::function<void()> quit);

}  // namespace ui
