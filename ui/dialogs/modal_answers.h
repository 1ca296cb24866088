#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Every modal window and file dialog of the program opens through these, so a
// test can give the answer in advance ("next answer", served in order)
// instead of looking for a modal window while it is open.
using ModalAnswer = std::function<void(QDialog&)>;

// The next modal window ExecModal opens gets answer once it is open; the
// answer must close it.
void AnswerNextModal(ModalAnswer answer);
// The next file dialog returns path at once (empty: cancelled).
void AnswerNextFileDialog(const QString& path);
// Answers given and not yet used (a test checks that its dialogs came).
int PendingAnswers();

int ExecModal(QDialog& dialog);
QString AskSaveFileName(QWidget* owner, const QString& caption, const QString& folder,
                        const QString& filter, QFileDialog::Options options = {});
QString AskOpenFileName(QWidget* owner, const QString& caption, const QString& folder,
                        const QString& filter);

}  // namespace ui
