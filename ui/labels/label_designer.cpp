/*
 * Edits one label template file in a dialog built around a LabelEditor, which owns the template
 * and its undo stack. The canvas, the two rulers and the property panel all work on that one
 * editor, and every change to the undo stack's index runs Refresh to redraw and refill them. Each
 * tool-bar action first calls CommitEdits, so a half-typed property field is written before the
 * action runs. The zoom box holds the fixed choices from kZooms plus at most one extra item for a
 * zoom set with the mouse wheel. Closing with unsaved changes asks whether to save, and the dialog
 * stays open on a cancel or a failed save.
 */
#include "ui/labels/label_designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/labels/label_canvas.h"
#include "ui/labels/label_properties.h"
#include "ui/labels/label_ruler.h"

namespace ui {

namespace {

using label_engine::AlignEdge;
using label_engine::NewObjectKind;

// Caption shared by the picture error box and the close question.
const char* const kCaption = "Редактор этикетки";
// Objects on the clipboard: the designer's own fragment of a template.
const char* const kObjectsMime = "application/x-kalvet-label-objects";
// Parallel to the zoom box's first four items, index for index; 0 means fit to the window and is
// worked out in SetZoomChoice. Items past these four hold a wheel zoom that is read back from the
// item's text.
const double kZooms[] = {0, 1, 2, 4};  // "По размеру" first

}  // namespace

// Build order matters: editor_ must exist before the canvas and the property panel, because both
// keep a reference to *editor_. Only after them can the tool bars be built, since their actions
// capture canvas_ and properties_.
LabelDesigner::LabelDesigner(QWidget* owner, const QString& path, const QString& serial,
                             const QString& series, label_engine::VariableValues values)
    : QDialog(owner), path_(path), serial_(serial), series_(series), values_(std::move(values)) {
    setObjectName("FormLabelDesigner");
    setWindowTitle("Редактор этикетки — " + path);
    label_engine::LabelTemplate label = label_engine::LabelTemplate::BuiltIn();
    // The label window opens the designer only on a template it could read.
    label.Load(path);
    editor_ = std::make_unique<label_engine::LabelEditor>(std::move(label));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tools = new QToolBar(this);
    tools->setObjectName("DesignerTools");
    layout->addWidget(tools);
    auto* arrange = new QToolBar(this);
    arrange->setObjectName("DesignerArrange");
    layout->addWidget(arrange);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new LabelCanvas(*editor_, scroll_);
    // Auto-sized barcodes are as wide as the values they print.
    editor_->SetPrintedValues(values_, serial_, series_);
    // The editor and the canvas both get the printed values, so barcode widths agree between the
    // model and the page drawn.
    canvas_->SetPrintedValues(values_, serial_, series_);
    scroll_->setWidget(canvas_);
    scroll_->viewport()->installEventFilter(this);  // Ctrl+wheel beside the paper
    // Rulers outside the scrolled page: they stay in view.
    auto* page = new QGridLayout;
    page->setSpacing(0);
    auto* corner = new QLabel("мм", this);
    corner->setAlignment(Qt::AlignCenter);
    corner->setFixedSize(LabelRuler::kBreadth, LabelRuler::kBreadth);
    page->addWidget(corner, 0, 0);
    page->addWidget(new LabelRuler(*canvas_, Qt::Horizontal, this), 0, 1);
    page->addWidget(new LabelRuler(*canvas_, Qt::Vertical, this), 1, 0);
    page->addWidget(scroll_, 1, 1);
    body->addLayout(page, 1);
    auto* side = new QScrollArea(this);
    side->setObjectName("DesignerPanel");
    side->setWidgetResizable(true);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    properties_ = new LabelProperties(*editor_, *canvas_, side);
    side->setWidget(properties_);
    // Fixed width = the panel's minimum width + one vertical scroll bar + both frames. Horizontal
    // scrolling is off, so the vertical bar, when it appears, must not cover the fields.
    side->setFixedWidth(properties_->minimumWidth() +
                        side->verticalScrollBar()->sizeHint().width() + 2 * side->frameWidth());
    body->addWidget(side);
    BuildObjectTools(tools);
    BuildArrangeTools(arrange);
    auto* view = new QToolBar(this);
    view->setObjectName("DesignerView");
    layout->addWidget(view);
    BuildViewTools(view);

    // Every push, undo or redo moves the stack's index, so Refresh follows each edit. The clean
    // state adds or drops the leading "* " in the title.
    connect(canvas_, &LabelCanvas::SelectionChanged, this, [this] { properties_->Fill(); });
    connect(canvas_, &LabelCanvas::ZoomChanged, this, [this](double z) { ShowZoom(z); });
    connect(&editor_->Stack(), &QUndoStack::indexChanged, this, [this] { Refresh(); });
    connect(&editor_->Stack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowTitle((clean ? "" : "* ") + QString("Редактор этикетки — ") + path_);
    });
    resize(1000, 600);
    // First fill with nothing selected yet.
    properties_->Fill();
}

LabelDesigner::~LabelDesigner() {
    // The dialog hides after the editor is gone: a field losing the focus
    // then must not write into it.
    for (QObject* field : properties_->findChildren<QObject*>()) {
        // Blocks signals on every descendant object of the panel, not only its direct children.
        field->blockSignals(true);
    }
}

// Wraps run so CommitEdits comes first; Save, for example, then writes a value still being typed
// into a field. An empty hint falls back to the title as the tooltip.
QAction* LabelDesigner::AddAction(QToolBar* bar, const char* name, const QString& title,
                                  const QString& hint, std::function<void()> run) {
    QAction* a = bar->addAction(title, this, [this, run = std::move(run)] {
        CommitEdits();
        run();
    });
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? title : hint);
    return a;
}

void LabelDesigner::BuildObjectTools(QToolBar* bar) {
    // Goes through the editor, so it can be undone. Refresh then sees the new paper size and fits
    // the zoom again.
    AddAction(bar, "NewReport", "Новая",
              "Новая этикетка: A4, книжная, поля 10 мм (отменяется кнопкой «Отменить»)",
              [this] { editor_->NewReport(); });
    QAction* save =
        AddAction(bar, "Save", "Сохранить", "Сохранить шаблон (Ctrl+S)", [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    // Plain titles: the stack's own actions append the command's text,
    // which makes the tool bar jump at every edit.
    QUndoStack* stack = &editor_->Stack();
    // Starts disabled and then follows the stack's canUndoChanged; redo below is handled the same
    // way.
    QAction* undo =
        AddAction(bar, "Undo", "Отменить", "Отменить (Ctrl+Z)", [stack] { stack->undo(); });
    undo->setShortcuts(QKeySequence::Undo);
    undo->setEnabled(false);
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QAction* redo =
        AddAction(bar, "Redo", "Повторить", "Повторить (Ctrl+Y)", [stack] { stack->redo(); });
    // Ctrl+Y is listed explicitly next to the platform's Redo bindings; keyPressEvent compares
    // against this whole list.
    redo->setShortcuts(QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y)} +
                       QKeySequence::keyBindings(QKeySequence::Redo));
    redo->setEnabled(false);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    bar->addSeparator();
    struct Tool {
        const char* name;
        const char* title;
        NewObjectKind kind;
    };
    static const Tool add[] = {{"AddText", "Текст", NewObjectKind::Text},
                               {"AddBarcode", "Штрих-код", NewObjectKind::Barcode},
                               {"AddQrCode", "QR-код", NewObjectKind::QrCode},
                               {"AddLine", "Линия", NewObjectKind::Line},
                               {"AddRectangle", "Рамка", NewObjectKind::Rectangle}};
    // One action per kind, each capturing its kind by value.
    for (const Tool& t : add) {
        AddAction(bar, t.name, t.title, QString("Добавить: ") + t.title,
                  [this, kind = t.kind] { AddObject(kind); });
    }
    AddAction(bar, "AddPicture", "Рисунок", "Добавить рисунок PNG или JPEG (хранится в шаблоне)",
              [this] { AddPicture(); });
}

void LabelDesigner::BuildArrangeTools(QToolBar* bar) {
    QAction* copy =
        AddAction(bar, "Copy", "Копировать", "Копировать (Ctrl+C)", [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    QAction* paste =
        AddAction(bar, "Paste", "Вставить", "Вставить (Ctrl+V)", [this] { PasteObjects(); });
    paste->setShortcut(QKeySequence::Paste);
    QAction* duplicate = AddAction(bar, "Duplicate", "Дублировать", "Дублировать (Ctrl+D)",
                                   [this] { DuplicateSelection(); });
    duplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // The selection is cleared only when Remove reports that it removed something.
    AddAction(bar, "Delete", "Удалить", "Удалить выбранное (Delete)", [this] {
        if (editor_->Remove(canvas_->SelectedNames())) {
            canvas_->SelectMany({});
        }
    });
    bar->addSeparator();
    AddAction(bar, "BringToFront", "Наверх", "На передний план",
              [this] { editor_->BringToFront(canvas_->SelectedNames()); });
    AddAction(bar, "SendToBack", "Вниз", "На задний план",
              [this] { editor_->SendToBack(canvas_->SelectedNames()); });
    auto* align = new QToolButton(bar);
    align->setObjectName("Align");
    align->setText("Выровнять");
    align->setToolTip("Выровнять выбранные объекты (один объект — по полям страницы)");
    align->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(align);
    struct Edge {
        const char* name;
        const char* title;
        AlignEdge edge;
    };
    static const Edge edges[] = {{"AlignLeft", "По левому краю", AlignEdge::Left},
                                 {"AlignHCenter", "По центру", AlignEdge::HCenter},
                                 {"AlignRight", "По правому краю", AlignEdge::Right},
                                 {"AlignTop", "По верхнему краю", AlignEdge::Top},
                                 {"AlignVCenter", "По середине", AlignEdge::VCenter},
                                 {"AlignBottom", "По нижнему краю", AlignEdge::Bottom}};
    for (const Edge& e : edges) {
        // These menu actions are added directly rather than through AddAction. The editor decides
        // how each edge applies to the selected names.
        QAction* a = menu->addAction(e.title, this, [this, edge = e.edge] {
            editor_->Align(canvas_->SelectedNames(), edge);
        });
        a->setObjectName(e.name);
    }
    align->setMenu(menu);
    bar->addWidget(align);
}

void LabelDesigner::BuildViewTools(QToolBar* bar) {
    zoom_ = new QComboBox(bar);
    zoom_->setObjectName("Zoom");
    zoom_->setToolTip("Масштаб (Ctrl+колесо мыши)");
    // The order of these items must match kZooms.
    zoom_->addItems({"По размеру", "100 %", "200 %", "400 %"});
    bar->addWidget(zoom_);
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoomChoice(i); });
    const auto check = [bar](const char* name, const char* title, const char* hint, bool on) {
        auto* box = new QCheckBox(title, bar);
        box->setObjectName(name);
        box->setToolTip(hint);
        box->setChecked(on);
        bar->addWidget(box);
        return box;
    };
    connect(check("ShowGrid", "Сетка", "Сетка через 1 мм", true), &QCheckBox::toggled, canvas_,
            &LabelCanvas::SetGridShown);
    connect(check("SnapToGrid", "Привязка", "Перемещать и тянуть мышью по сетке", true),
            &QCheckBox::toggled, canvas_, &LabelCanvas::SetSnap);
    auto* show_values =
        check("ShowValues", "Значения",
              "Показать этикетку с серийным номером и серией вместо имён переменных", false);
    // Passing nullptr makes the canvas draw the variable names; the serial number and series are
    // passed in both cases.
    connect(show_values, &QCheckBox::toggled, this,
            [this](bool on) { canvas_->SetValues(on ? values_ : nullptr, serial_, series_); });
    bar->addSeparator();
    auto* cursor = new QLabel(bar);
    cursor->setObjectName("CursorPosition");
    // Wide enough for a three-digit X and Y, so the tool bar does not shift as the text changes.
    cursor->setMinimumWidth(cursor->fontMetrics().horizontalAdvance("X 000,0  Y 000,0 мм") + 8);
    bar->addWidget(cursor);
    // One decimal in the user's locale, e.g. 12.25 mm shows as "12,3" in a comma locale.
    connect(canvas_, &LabelCanvas::CursorMoved, cursor, [cursor](QPointF mm) {
        cursor->setText(
            QString("X %1  Y %2 мм")
                .arg(QLocale().toString(mm.x(), 'f', 1), QLocale().toString(mm.y(), 'f', 1)));
    });
}

void LabelDesigner::AddObject(NewObjectKind kind) {
    QString name;
    if (editor_->Add(kind, 1, 1, &name)) {
        canvas_->Select(name);
        // Keyboard focus moves to the page.
        canvas_->setFocus();  // the arrow keys move the new object at once
    }
}

// The file is opened read-only and handed to the editor as bytes; the editor decides whether it is
// a usable picture.
void LabelDesigner::AddPicture() {
    const QString file = AskOpenFileName(this, "Рисунок для этикетки", QDir::homePath(),
                                         "Рисунки (*.png *.jpg *.jpeg)");
    if (file.isEmpty()) {
        return;
    }
    QFile in(file);
    QString name;
    // A regular file only (a FIFO would wait for a writer for ever), and no
    // more of it than a picture may hold.
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly) ||
        !editor_->AddPicture(in.read(label_engine::LabelEditor::kMaxPictureBytes + 1), 1, 1,
                             &name)) {
        ShowError(this,
                  "Не удалось добавить рисунок '" + file +
                      "': нужен файл PNG или JPEG размером не более 1 МБ.",
                  kCaption);
        return;
    }
    canvas_->Select(name);
    canvas_->setFocus();
}

void LabelDesigner::CopySelection() {
    if (canvas_->SelectedNames().isEmpty()) {
        return;
    }
    // Ownership passes to the clipboard on setMimeData.
    auto* data = new QMimeData;  // owned by the clipboard
    data->setData(kObjectsMime, editor_->Copy(canvas_->SelectedNames()));
    QApplication::clipboard()->setMimeData(data);
    // Restarts the paste offset, so the first paste of a new copy is shifted by 2 mm.
    pastes_ = 0;
}

void LabelDesigner::PasteObjects() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kObjectsMime)) {
        return;
    }
    // The offset grows with each paste of the same copy: 2 mm on the first, 4 mm on the second, 6
    // mm on the third. Copies therefore do not land exactly on top of each other.
    ++pastes_;
    QStringList pasted;
    if (editor_->Paste(data->data(kObjectsMime), 2.0 * pastes_, 2.0 * pastes_, &pasted)) {
        canvas_->SelectMany(pasted);
        canvas_->setFocus();
    }
}

void LabelDesigner::DuplicateSelection() {
    QStringList copies;
    if (editor_->Duplicate(canvas_->SelectedNames(), &copies)) {
        canvas_->SelectMany(copies);
        canvas_->setFocus();
    }
}

void LabelDesigner::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before the first show the viewport has no final size; only the fit choice (index 0) depends
    // on it.
    if (shown_ && zoom_->currentIndex() == 0) {
        SetZoomChoice(0);  // "По размеру" follows the window
    }
}

void LabelDesigner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fits the paper once, on the first show, when the viewport size is known.
    if (!shown_) {
        shown_ = true;
        ChooseZoom();
    }
}

// Records paper_ so that Refresh can notice a change of paper size. The call to SetZoomChoice is
// explicit because, with signals blocked, setCurrentIndex does not trigger it; had the index
// already been 0, no signal would fire anyway.
void LabelDesigner::ChooseZoom() {
    const auto& t = editor_->Template();
    paper_ = QSizeF(t.PaperWidthMm(), t.PaperHeightMm());
    const QSignalBlocker quiet(zoom_);
    zoom_->setCurrentIndex(0);
    SetZoomChoice(0);
}

void LabelDesigner::Refresh() {
    // Runs before Fill, so the panel never looks up an object that an undo has removed.
    canvas_->DropGone();  // undone away
    const auto& t = editor_->Template();
    if (shown_ && paper_ != QSizeF(t.PaperWidthMm(), t.PaperHeightMm())) {
        ChooseZoom();  // another paper: a new report or a page set up anew
    }
    // The paper size may have changed, so the canvas takes its new size hint inside the scroll
    // area.
    canvas_->resize(canvas_->sizeHint());
    canvas_->update();
    properties_->Fill();
}

void LabelDesigner::SetZoomChoice(int index) {
    // A combo box reports -1 when it has no current item.
    if (index < 0) {
        return;
    }
    // Past the fixed choices: the mouse wheel's zoom, "N %".
    double zoom = index < int(std::size(kZooms))
                      ? kZooms[index]
                      : zoom_->itemText(index).section(' ', 0, 0).toDouble() / 100;
    if (zoom == 0) {
        // Fit: the whole paper in the visible part of the page area.
        const auto& t = editor_->Template();
        // Leaves 60 px of the viewport free around the paper.
        const QSize view = scroll_->viewport()->size() - QSize(60, 60);
        const double per_mm = canvas_->logicalDpiX() / 25.4;
        // Example: at 96 dpi, per_mm ≈ 3.78. A 100 × 50 mm label in an 800 × 500 viewport gives
        // 740/378 ≈ 1.96 and 440/189 ≈ 2.33, so the zoom is 1.96. The result is kept between 0.25
        // and 8.
        zoom = std::clamp(std::min(view.width() / (t.PaperWidthMm() * per_mm),
                                   view.height() / (t.PaperHeightMm() * per_mm)),
                          0.25, 8.0);
    }
    canvas_->SetZoom(zoom);
}

void LabelDesigner::ShowZoom(double zoom) {
    // The canvas has already applied this zoom; the blocker stops the combo from setting it a
    // second time.
    const QSignalBlocker quiet(zoom_);  // the zoom is set already
    // Rounds to a whole percent: 1.0 matches the existing "100 %", while 1.5 gives "150 %".
    const QString text = QString::number(std::lround(zoom * 100)) + " %";
    int i = zoom_->findText(text);
    if (i < 0) {
        // One extra item holds the wheel's zoom.
        if (zoom_->count() > int(std::size(kZooms))) {
            zoom_->removeItem(zoom_->count() - 1);
        }
        zoom_->addItem(text);
        i = zoom_->count() - 1;
    }
    zoom_->setCurrentIndex(i);
}

// Returns false on failure so that reject can keep the dialog open. The editor fills why with the
// reason shown to the user.
bool LabelDesigner::Save() {
    QString why;
    if (!editor_->Save(path_, &why)) {
        ShowError(this, "Не удалось сохранить шаблон этикетки: " + path_ + "\n" + why, "Ошибка");
        return false;
    }
    return true;
}

void LabelDesigner::keyPressEvent(QKeyEvent* event) {
    // The tool bars' shortcuts take their keys while the window is active;
    // keys passed on by the page or a field (or sent while it is not active)
    // trigger the same actions. Ctrl alone and the rest stay with the field.
    const QKeySequence pressed(event->keyCombination());
    // Only the exact key combination counts, and only enabled actions; the first match runs and
    // the search stops there.
    for (QAction* action : findChildren<QAction*>()) {
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
            action->trigger();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool LabelDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Only Ctrl+wheel over the viewport is redirected. A plain wheel still scrolls the page.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel &&
        (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        QCoreApplication::sendEvent(canvas_, event);  // the page zooms
        // Consumed, so the scroll area does not also scroll on the same event.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LabelDesigner::CommitEdits() {
    // A field being typed in takes its value when it loses the focus.
    QWidget* focus = focusWidget();
    // Taking the focus away from a panel field makes it commit its value. Focus held elsewhere is
    // left alone.
    if (focus != nullptr && properties_->isAncestorOf(focus)) {
        canvas_->setFocus();
    }
}

void LabelDesigner::reject() {
    // Reached on Escape and on the window's close box. Pending field edits are written first, so
    // Modified also sees them.
    CommitEdits();
    if (editor_->Modified()) {
        // Three answers: Escape or "Отмена" goes back to the label, so a
        // second Escape never throws the work away.
        QMessageBox ask(QMessageBox::Question, kCaption,
                        "Шаблон этикетки изменён. Сохранить изменения?", QMessageBox::NoButton,
                        this);
        ask.setObjectName("DesignerCloseQuestion");
        QPushButton* save = ask.addButton("Сохранить", QMessageBox::AcceptRole);
        ask.addButton("Не сохранять", QMessageBox::DestructiveRole);
        QPushButton* back = ask.addButton("Отмена", QMessageBox::RejectRole);
        ask.setDefaultButton(save);
        ask.setEscapeButton(back);
        ExecModal(ask);
        // No clicked button is treated like "Отмена". A failed save also returns, so the error box
        // appears and the edits stay.
        if (ask.clickedButton() == back || ask.clickedButton() == nullptr ||
            (ask.clickedButton() == save && !Save())) {
            return;  // kept open: the changes are not lost
        }
    }
    QDialog::reject();
}

}  // namespace ui
