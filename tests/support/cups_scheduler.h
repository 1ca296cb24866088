#pragma once

// A private CUPS scheduler for printing tests: cupsd -f with its own
// configuration, spool and socket in a temporary folder, cups-pdf queues,
// and what they wrote (cups-pdf puts each job's PDF in ~/PDF of the job's
// user, the user running the test).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace testing_support {

class CupsScheduler {
  public:
    CupsScheduler() = default;
    ~CupsScheduler() { Stop(); }
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Starts cupsd and points this process (and Qt's printer list) at it
    // through CUPS_SERVER; call before the first printer lookup. False with
    // the reason when this machine cannot run one.
    bool Start(QString& why) {
        if (!QFile::exists("/usr/sbin/cupsd") || !QFile::exists("/usr/lib/cups/backend/cups-pdf")) {
            why = "cupsd or the cups-pdf backend is not installed";
            return false;
        }
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/kalvet-cups-XXXXXX");
        const QString d = dir_->path();
        // Filters run as the lp user: they must reach the folder and its temp.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther);
        for (const char* sub : {"spool", "cache", "state", "tmp", "ppd"}) {
            QDir(d).mkpath(sub);
        }
        ::chmod((d + "/tmp").toLocal8Bit().constData(), 01777);
        Write(d + "/cupsd.conf", "Listen " + d +
                                     "/cups.sock\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                     "    Allow all\n  </Limit>\n</Policy>\n");
        Write(d + "/cups-files.conf",
              "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d +
                  "/cache\nStateDir " + d + "/state\nTempDir " + d +
                  "/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog " + d +
                  "/access_log\nErrorLog " + d + "/error_log\nPageLog " + d +
                  "/page_log\nSandboxing Relaxed\n");
        cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cupsd_.start("/usr/sbin/cupsd",
                     {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!cupsd_.waitForStarted(5000)) {
            why = "cupsd did not start: " + cupsd_.errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(Socket()) && t.elapsed() < 10000 &&
               cupsd_.state() == QProcess::Running) {
            QThread::msleep(20);
        }
        if (!QFile::exists(Socket())) {
            why = "cupsd did not open its socket; its log: " + Log();
            return false;
        }
        qputenv("CUPS_SERVER", Socket().toLocal8Bit());
        return true;
    }

    // A queue printing to PDF through the cups-pdf backend.
    bool AddPdfQueue(const QString& name, QString& why) {
        QString out;
        if (!Run("lpadmin",
                 {"-p", name, "-E", "-v", "cups-pdf:/", "-P",
                  "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"},
                 out)) {
            why = "lpadmin failed: " + out;
            return false;
        }
        return true;
    }

    // A queue on CUPS's own ZPL label-printer driver, sending to a network
    // printer's raw port on loopback (socket backend).
    bool AddZplQueue(const QString& name, int port, QString& why) {
        QString out;
        if (!Run("lpadmin",
                 {"-p", name, "-E", "-v", QString("socket://127.0.0.1:%1").arg(port), "-m",
                  "drv:///sample.drv/zebra.ppd"},
                 out)) {
            why = "lpadmin failed: " + out;
            return false;
        }
        return true;
    }

    // A default of a queue's driver, as an administrator sets it
    // ("Resolution=300dpi"): jobs that ask for nothing else get it.
    bool SetQueueOption(const QString& name, const QString& option) {
        QString out;
        return Run("lpadmin", {"-p", name, "-o", option}, out);
    }

    bool SetDefault(const QString& name) {
        QString out;
        return Run("lpadmin", {"-d", name}, out);
    }

    QString Socket() const { return dir_ ? dir_->path() + "/cups.sock" : QString(); }
    QString Log() const {
        QFile f(dir_->path() + "/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
    }

    // Where cups-pdf puts the PDFs of this user's jobs.
    static QString PdfFolder() {
        const passwd* pw = ::getpwuid(::getuid());
        return QString::fromLocal8Bit(pw != nullptr ? pw->pw_dir : "/root") + "/PDF";
    }
    // Each PDF as its name, modification time and size: job numbers start
    // again with every scheduler, so a new PDF may reuse the name of one a
    // failed run left behind.
    static QSet<QString> Pdfs() {
        QSet<QString> out;
        for (const QFileInfo& f : QDir(PdfFolder()).entryInfoList({"*.pdf"}, QDir::Files)) {
            out.insert(f.fileName() + '\t' + QString::number(f.lastModified().toMSecsSinceEpoch()) +
                       '\t' + QString::number(f.size()));
        }
        return out;
    }

    // Waits until no job is left in any queue and count PDFs appeared beside
    // those in before; gives their full paths (the job's own files, removed by
    // the destructor).
    QStringList WaitForPdfs(const QSet<QString>& before, int count, int timeout_ms = 60000) {
        QElapsedTimer t;
        t.start();
        QStringList made;
        do {
            made.clear();
            for (const QString& key : Pdfs()) {
                if (!before.contains(key)) {
                    made << PdfFolder() + "/" + key.section('\t', 0, 0);
                }
            }
            QString jobs;
            Run("lpstat", {"-o"}, jobs);
            if (made.size() >= count && jobs.trimmed().isEmpty()) {
                break;
            }
            QThread::msleep(100);
        } while (t.elapsed() < timeout_ms);
        made.sort();
        made_ += made;
        return made;
    }

    void Stop() {
        for (const QString& f : made_) {
            QFile::remove(f);
        }
        made_.clear();
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000)) {
                cupsd_.kill();
                cupsd_.waitForFinished(2000);
            }
        }
    }

    bool Run(const QString& program, const QStringList& args, QString& output) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", Socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool ok =
            p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

  private:
    static void Write(const QString& path, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
        }
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QProcess cupsd_;
    QStringList made_;
};

// What a printed PDF holds, read with poppler's tools.
struct PdfFacts {
    int pages = 0;
    double width_mm = 0;
    double height_mm = 0;
    QImage first_page;  // at 400 dpi
};

inline bool ReadPdf(const QString& path, PdfFacts& facts) {
    QProcess info;
    info.start("pdfinfo", {path});
    if (!info.waitForFinished(30000)) {
        return false;
    }
    for (const QString& line : QString::fromLocal8Bit(info.readAll()).split('\n')) {
        if (line.startsWith("Pages:")) {
            facts.pages = line.mid(6).trimmed().toInt();
        } else if (line.startsWith("Page size:")) {
            const QStringList parts = line.mid(10).simplified().split(' ');
            if (parts.size() >= 3) {
                facts.width_mm = parts[0].toDouble() * 25.4 / 72;
                facts.height_mm = parts[2].toDouble() * 25.4 / 72;
            }
        }
    }
    // Not the queues' own 300 dpi: barcodes are laid on those dots, and
    // cups-pdf shrinks the page a fraction of a point (it rounds the custom
    // size down), so a picture on a grid a hair off the dots' would beat
    // against every edge.
    QTemporaryDir out;
    QProcess raster;
    raster.start("pdftoppm",
                 {"-r", "400", "-gray", "-png", "-f", "1", "-l", "1", path, out.path() + "/page"});
    if (!raster.waitForFinished(30000)) {
        return false;
    }
    const QStringList pngs = QDir(out.path()).entryList({"*.png"});
    if (!pngs.isEmpty()) {
        facts.first_page.load(out.path() + "/" + pngs.first());
    }
    return facts.pages > 0;
}

}  // namespace testing_support
