/*
 * Keeps two first-in-first-out queues of prepared answers, one for modal windows and one for file
 * dialogs, each a function-local static created on first use. ExecModal takes the oldest modal
 * answer, if any, and schedules it on a zero-delay timer before calling exec, so it runs once the
 * window's own event loop is up. The file askers return the oldest queued path and open a real
 * dialog only when their queue is empty.
 */
#include "ui/dialogs/modal_answers.h"

#include <QDialog>
#include <QTimer>
#include <deque>
#include <optional>

namespace ui {

namespace {

// Used on the GUI thread only.
std::deque<ModalAnswer>& ModalQueue() {
    static std::deque<ModalAnswer> queue;
    return queue;
}

std::deque<QString>& FileQueue() {
    static std::deque<QString> queue;
    return queue;
}

std::optional<QString> NextFileAnswer() {
    if (FileQueue().empty()) {
        return std::nullopt;
    }
    QString path = FileQueue().front();
    FileQueue().pop_front();
    return path;
}

}  // namespace

void AnswerNextModal(ModalAnswer answer) {
    ModalQueue().push_back(std::move(answer));
}

void AnswerNextFileDialog(const QString& path) {
    FileQueue().push_back(path);
}

int PendingAnswers() {
    return static_cast<int>(ModalQueue().size() + FileQueue().size());
}

// With no queued answer the window simply runs modally for the user; the answer is copied into the
// lambda, and the dialog is the timer's context object, so the call is dropped if the dialog is
// gone first.
int ExecModal(QDialog& dialog) {
    if (!ModalQueue().empty()) {
        ModalAnswer answer = std::move(ModalQueue().front());
        ModalQueue().pop_front();
        // Runs inside exec's own event loop, with the window open.
        QTimer::singleShot(0, &dialog, [&dialog, answer] { answer(dialog); });
    }
    return dialog.exec();
}

QString AskSaveFileName(QWidget* owner, const QString& caption, const QString& folder,
                        const QString& filter, QFileDialog::Options options) {
    if (std::optional<QString> path = NextFileAnswer()) {
        return *path;
    }
    return QFileDialog::getSaveFileName(owner, caption, folder, filter, nullptr, options);
}

QString AskOpenFileName(QWidget* owner, const QString& caption, const QString& folder,
                        const QString& filter) {
    if (std::optional<QString> path = NextFileAnswer()) {
        return *path;
    }
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
}

}  // namespace ui
