/*
 * Shows the release history, lets the operator choose to update, and downloads and starts the
 * installer. OfferUpdate first checks the fetched history, then fills TFormUpgrade's tree from it
 * and runs that window modally; only when it is accepted does it open a TFormUpgradeLoad window
 * that lives on its own. That window starts the download, polls its progress every 100 ms from a
 * timer and, once the transfer ends, either launches the installer and calls the callback passed
 * in as quit, or reports the failure. The download is cancelled and joined before the window is
 * destroyed.
 */
#include "ui/dialogs/form_upgrade.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/data_folder.h"
#include "services/http_get.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"

namespace ui {
namespace {

// The eleven tree icons: 0 a release, 1..10 the change markers + * - @ ! . # $ % ^.
QIcon TreeIcon(int index) {
    // Sign and colour are picked at the same index, so the valid range is 0..10: 0 is the release
    // node and 1..10 are the change markers.
    static const char kSigns[] = "V+*-@!.#$%^";
    static const QColor kColours[11] = {
        QColor(40, 90, 170), QColor(40, 150, 60),  QColor(200, 140, 20), QColor(190, 50, 40),
        QColor(90, 90, 90),  QColor(210, 60, 150), QColor(60, 60, 60),   QColor(30, 140, 150),
        QColor(120, 90, 30), QColor(110, 60, 170), QColor(60, 120, 200)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kColours[index]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(0, 0, 16, 16, 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(kSigns[index])));
    return QIcon(pixmap);
}

}  // namespace

TFormUpgrade::TFormUpgrade(QWidget* owner, const services::ProgramVersion& running, bool known)
    : QDialog(owner), running_(known ? running : services::ProgramVersion{}) {
    setObjectName("FormUpgrade");
    setWindowTitle("Обновление программы");
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel("Установлена версия", this));
    version_ = new QLabel(known ? Q(services::VersionText(running)) : QString("--------"), this);
    version_->setObjectName("LabelVersion");
    QFont bold = version_->font();
    bold.setBold(true);
    version_->setFont(bold);
    version_->setAlignment(Qt::AlignCenter);
    top->addWidget(version_, 1);
    auto* upgrade = new QPushButton("Обновить", this);
    upgrade->setObjectName("BitBtnUpgrade");
    top->addWidget(upgrade);
    layout->addLayout(top);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_, 1);
    connect(upgrade, &QPushButton::clicked, this, &QDialog::accept);
}

// Clears the tree, fills history_ from the text against the running version, then adds one node
// per release with its changes as children; the returned count comes from history_.Fill.
int TFormUpgrade::FillHistory(const std::string& text) {
    tree_->clear();
    const int count = history_.Fill(text, running_);
    for (const services::Release& r : history_.releases) {
        auto* node = new QTreeWidgetItem(tree_, {Q(r.title)});
        node->setIcon(0, TreeIcon(0));
        for (const services::ReleaseChange& c : r.changes) {
            auto* child = new QTreeWidgetItem(node, {Q(c.text)});
            child->setIcon(0, TreeIcon(c.icon));
        }
    }
    tree_->expandAll();
    // The first release is selected so the tree opens on it; an empty history leaves nothing
    // selected.
    if (tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    return count;
}

TFormUpgradeLoad::TFormUpgradeLoad(QWidget* owner, const services::ProgramVersion& newest,
                                   std::function<void()> on_started)
    : QDialog(owner), on_started_(std::move(on_started)) {
    setObjectName("FormUpgradeLoad");
    setWindowTitle("Загрузка обновления...");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    info_ = new QLabel(
        "Выполняется загрузка обновления программы Kalvet  v" + Q(services::VersionText(newest)),
        this);
    info_->setObjectName("LabelInfo");
    layout->addWidget(info_);
    progress_ = new QLabel("---", this);
    progress_->setObjectName("LabelProgress");
    layout->addWidget(progress_);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBar1");
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    break_ = new QPushButton("Прервать", this);
    break_->setObjectName("ButtonBreak");
    layout->addWidget(break_);
    // "Прервать" stops the transfer before the window goes away.
    connect(break_, &QPushButton::clicked, this, [this] {
        // The transfer is cancelled before close(), so it does not keep running behind a closed
        // window.
        download_.Cancel();
        close();
    });
    // Poll runs every 100 ms only after Download starts the timer.
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
}

TFormUpgradeLoad::~TFormUpgradeLoad() {
    // Cancel then Join waits for the transfer to finish before the members it uses are destroyed;
    // this matters because OfferUpdate sets delete-on-close, so the window can be destroyed
    // mid-transfer.
    download_.Cancel();
    download_.Join();
}

void TFormUpgradeLoad::Download(const std::string& url, const std::string& folder) {
    // The label and bar are reset before the transfer starts, so an earlier attempt's values are
    // not shown.
    progress_->setText("0 %");
    bar_->setValue(0);
    download_.Start(url, folder, services::kInstallerName);
    timer_.start();
}

void TFormUpgradeLoad::Poll() {
    const uint64_t expected = download_.Expected();
    const uint64_t received = download_.Received();
    // Until the size is known the bar is left as it is; afterwards, 2,500,000,000 received of
    // 5,000,000,000 expected shows 500 of 1000.
    if (expected > 0) {
        // Per mille keeps the bar's range within int for any size.
        bar_->setRange(0, 1000);
        bar_->setValue(static_cast<int>(received * 1000 / expected));
        progress_->setText(Q(download_.PercentText()));
    }
    const auto outcome = download_.Result();
    if (outcome == services::InstallerDownload::Outcome::Running) {
        return;
    }
    timer_.stop();
    // The outcome is final here, so Join only waits for the transfer to finish before its path and
    // status are read.
    download_.Join();
    if (outcome == services::InstallerDownload::Outcome::Done) {
        std::string reason;
        // On a successful launch the callback runs and the function returns, skipping the close
        // below.
        if (services::OpenWithDesktop(download_.Path(), reason)) {
            if (on_started_) {
                on_started_();
            }
            return;
        }
        // The file stays where it is: the operator can start it by hand.
        ShowError(this,
                  "Ошибка при запуске обновления...\n" + Q(download_.Path()) + "\n" + Q(reason),
                  "Ошибка");
    } else if (outcome == services::InstallerDownload::Outcome::Failed) {
        // Any other finished outcome, such as a cancelled transfer, shows no message and only
        // closes the window.
        ShowError(this,
                  QString("Не удалось загрузить файл обновления") + services::kInstallerName +
                      "...\n" + Q(download_.StatusLine()),
                  "Ошибка");
    }
    break_->setText("Закрыть");
    close();
}

std::string UpdateBase(const std::string& host) {
    return "http://" + host + "/update/kalvet/";
}

services::HttpResult FetchReleaseHistory(const std::string& host) {
    return services::HttpGet(UpdateBase(host) + "release_r.txt");
}

void CheckForUpdate(QWidget* owner, const std::string& host, std::function<void()> quit) {
    // The history is fetched first, and quit is passed on to become the load window's callback.
    OfferUpdate(owner, host, FetchReleaseHistory(host), std::move(quit));
}

void OfferUpdate(QWidget* owner, const std::string& host, const services::HttpResult& history,
                 std::function<void()> quit) {
    const std::string base = UpdateBase(host);
    // Any HTTP error code stops here with its status line; a reply below 400 with an empty body is
    // caught by the next check.
    if (history.code >= 400) {
        ShowError(owner, "Не удалось получить историю версий...\n" + Q(history.status_line),
                  "Ошибка");
        return;
    }
    if (history.body.empty()) {
        ShowError(owner, "Не удалось получить историю версий...", "Ошибка");
        return;
    }
    services::ProgramVersion running{};
    const bool known = services::GetFileVersion(config::ExecutablePath(), running);
    services::ProgramVersion newest{};
    {
        // The window lives in this block, so it is destroyed before the load window opens; newest
        // is copied out first.
        TFormUpgrade window(owner, running, known);
        // A count of zero means nothing is offered, so the window is never shown.
        if (window.FillHistory(history.body) == 0) {
            ShowInfo(owner, "Обновление не требуется...", "Сообщение");
            return;
        }
        const bool upgrade = ExecModal(window) == QDialog::Accepted;
        newest = window.Newest();
        if (!upgrade) {
            return;
        }
    }
    // The load window is created on the heap and deletes itself on close, because it must outlive
    // this function while the transfer runs; it is shown without blocking.
    auto* load = new TFormUpgradeLoad(owner, newest, std::move(quit));
    load->setAttribute(Qt::WA_DeleteOnClose);
    load->show();
    // The installer goes into the "Update/" folder under the data folder.
    load->Download(base + services::kInstallerName, config::DataFolder + "Update/");
}

}  // namespace ui
