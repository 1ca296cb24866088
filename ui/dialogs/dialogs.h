#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

// The message window of ShowInfo / ShowError ("FormMessage").
class TFormMessage : public QDialog {
    Q_OBJECT
  public:
    TFormMessage(QWidget* owner, const QString& text, const QString& caption, bool error);
    QLabel* Panel() const { return panel_; }
    QPushButton* Button() const { return button_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    QLabel* panel_;
    QPushButton* button_;
};

// The yes/no window of AskYesNo ("FormOkDialog").
class TFormOkDialog : public QDialog {
    Q_OBJECT
  public:
    TFormOkDialog(QWidget* owner, const QString& question, const QString& caption);
    QPushButton* Yes() const { return yes_; }
    QPushButton* No() const { return no_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    QPushButton* yes_;
    QPushButton* no_;
};

// The text input window of InputText.
class TFormInpText : public QDialog {
    Q_OBJECT
  public:
    TFormInpText(QWidget* owner, const QString& caption, const QString& prompt, const QString& text,
                 QChar mask);
    QLineEdit* Entry() const { return entry_; }

  private:
    QLineEdit* entry_;
};

// The about box: the program's version from GetFileVersion.
class TFormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAbout(QWidget* owner);
    QLabel* VersionLabel() const { return version_; }

  private:
    QLabel* version_;
};

// The settings password prompt: closes with OK as soon as the entry equals
// the password exactly; the button, Enter and Escape cancel.
class TFormParol : public QDialog {
    Q_OBJECT
  public:
    TFormParol(QWidget* owner, const QString& password);
    QLineEdit* Entry() const { return entry_; }

  private:
    QLineEdit* entry_;
};

void ShowInfo(QWidget* owner, const QString& text, const QString& caption);
void ShowError(QWidget* owner, const QString& text, const QString& caption);
bool AskYesNo(QWidget* owner, const QString& question, const QString& caption);
// The text as typed (untrimmed) on OK; unchanged on cancel.
bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& text,
               QChar mask = QChar());

}  // namespace ui
