/*
 * Builds the label designer dialog around one LabelEditor: a tool bar that adds objects, undoes,
 * redoes, deletes, saves and zooms, a scrolled LabelCanvas that draws the template, and a property
 * panel for the selected object. Edits reach the editor through its methods and land on its undo
 * stack. Every index change of that stack runs Refresh, which drops a selection that no longer
 * exists, resizes and repaints the canvas and refills the panel. While FillProperties writes the
 * panel, filling_ stays set so that the panel's own change signals are not taken as edits.
 */
#include "ui/label_designer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/dialogs.h"
#include "ui/label_canvas.h"

namespace ui {

namespace {

using label_engine::NewObjectKind;

// Spin box for a length in millimetres with one decimal. Negative values are in range, so an
// object lying left of or above the paper still shows its true position.
QDoubleSpinBox* MmBox(QWidget* parent, const char* name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(-1000, 1000);
    box->setSingleStep(0.5);
    box->setSuffix(" мм");
    box->setKeyboardTracking(false);  // one change per value, not per digit
    return box;
}

// One barcode type the kind box can offer: element is the XML element name an object must have for
// the entry to appear, title is the shown text, and type is the value written to the BarType
// attribute.
struct BarKind {
    const char* element;
    const char* title;
    const char* type;
};
// The linear codes share one element name and the two-dimensional ones another, so the box only
// offers types within the selected object's own element. The order here is the order of the box's
// entries.
const BarKind kBarKinds[] = {
    {"TfrxBarCodeView", "Code 39", "bcCode39"},
    {"TfrxBarCodeView", "Code 128", "bcCode128"},
    {"TfrxBarCodeView", "EAN-13", "bcCodeEAN13"},
    {"TfrxBarcode2DView", "QR", "bcCodeQR"},
    {"TfrxBarcode2DView", "DataMatrix", "bcCodeDataMatrix"},
};

}  // namespace

// Starts from the built-in template and loads the file into it. loaded_ is true only for
// LoadResult::Loaded.
LabelDesigner::LabelDesigner(QWidget* owner, const QString& path, const QString& serial,
                             const QString& series, label_engine::VariableValues values)
    : QDialog(owner), path_(path), serial_(serial), series_(series), values_(std::move(values)) {
    setObjectName("FormLabelDesigner");
    setWindowTitle("Редактор этикетки — " + path);
    label_engine::LabelTemplate label = label_engine::LabelTemplate::BuiltIn();
    loaded_ = label.Load(path) == label_engine::LabelTemplate::LoadResult::Loaded;
    editor_ = std::make_unique<label_engine::LabelEditor>(std::move(label));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tools_ = new QToolBar(this);
    tools_->setObjectName("DesignerTools");
    layout->addWidget(tools_);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The canvas holds a reference to the editor, so the editor must already exist at this line.
    canvas_ = new LabelCanvas(*editor_, scroll_);
    scroll_->setWidget(canvas_);
    body->addWidget(scroll_, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName("DesignerProperties");
    panel->setFixedWidth(300);
    body->addWidget(panel);
    // BuildToolBar creates zoom_, which is used further down, so both builders must run before the
    // zoom choice and the first fill.
    BuildToolBar();
    BuildProperties(panel);

    // Any selection change on the page refills the panel from the editor.
    connect(canvas_, &LabelCanvas::SelectionChanged, this, [this] { FillProperties(); });
    // indexChanged fires on every push, undo and redo, so every edit, however it is made, passes
    // through Refresh.
    connect(&editor_->Stack(), &QUndoStack::indexChanged, this, [this] { Refresh(); });
    // A stack that leaves its clean index puts "* " before the title, and returning to it removes
    // the mark.
    connect(&editor_->Stack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowTitle((clean ? "" : "* ") + QString("Редактор этикетки — ") + path_);
    });
    resize(900, 520);
    // addItems already made index 0 current before the slot was connected. Moving to index 2 emits
    // currentIndexChanged, and that signal is what first applies a zoom.
    zoom_->setCurrentIndex(2);  // 200 %: a small label's details are readable
    // Run once by hand: nothing is selected yet, so the panel's edit fields start disabled.
    FillProperties();
}

LabelDesigner::~LabelDesigner() = default;

// Adds, in order, one action per new-object kind, then undo, redo, delete and save, then the zoom
// box and the values check box.
void LabelDesigner::BuildToolBar() {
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
    for (const Tool& t : add) {
        // kind is captured by value, so each action adds its own kind.
        QAction* a = tools_->addAction(t.title, this, [this, kind = t.kind] { AddObject(kind); });
        a->setObjectName(t.name);
    }
    tools_->addSeparator();
    // Plain titles: the stack's own actions append the command's text,
    // which makes the tool bar jump at every edit.
    QUndoStack* stack = &editor_->Stack();
    // Undo and redo start disabled and then follow canUndoChanged and canRedoChanged. The stack
    // emits those only on a change, so without the explicit setEnabled(false) the actions would
    // look usable on a fresh stack.
    QAction* undo = tools_->addAction("Отменить", stack, &QUndoStack::undo);
    undo->setObjectName("Undo");
    undo->setShortcuts({QKeySequence::Undo});
    undo->setEnabled(false);
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QAction* redo = tools_->addAction("Повторить", stack, &QUndoStack::redo);
    redo->setObjectName("Redo");
    // Ctrl+Y is given in addition to the platform's Redo sequence, so both work.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    redo->setEnabled(false);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The selection is cleared only when the editor reports that it removed something. An empty
    // selection is passed on to Remove as it is.
    QAction* remove = tools_->addAction("Удалить", this, [this] {
        const QString name = canvas_->Selected();
        if (editor_->Remove(name)) {
            canvas_->Select({});
        }
    });
    remove->setObjectName("Delete");
    QAction* save = tools_->addAction("Сохранить", this, [this] { Save(); });
    save->setObjectName("Save");
    save->setShortcut(QKeySequence::Save);
    tools_->addSeparator();
    zoom_ = new QComboBox(tools_);
    zoom_->setObjectName("Zoom");
    zoom_->addItems({"По размеру", "100 %", "200 %", "400 %"});
    tools_->addWidget(zoom_);
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoomChoice(i); });
    auto* show_values = new QCheckBox("Значения", tools_);
    show_values->setObjectName("ShowValues");
    show_values->setToolTip("Показать этикетку с серийным номером и серией вместо имён переменных");
    tools_->addWidget(show_values);
    // Unchecking passes nullptr, which makes the canvas draw variable names instead of values. The
    // serial and series are passed either way.
    connect(show_values, &QCheckBox::toggled, this,
            [this](bool on) { canvas_->SetValues(on ? values_ : nullptr, serial_, series_); });
}

// Lays out the name, position, size, text and code-kind editors, then connects each one to the
// matching editor call. Every handler returns early while filling_ is set or when nothing is
// selected.
void LabelDesigner::BuildProperties(QWidget* panel) {
    auto* form = new QFormLayout(panel);
    name_ = new QLineEdit(panel);
    name_->setObjectName("PropertyName");
    form->addRow("Имя", name_);
    auto* hint = new QLabel(
        "Объекты с именами BarCode, BarCode1 … BarCode4 получают серийный номер, "
        "BarCodeNSer — серию.",
        panel);
    hint->setObjectName("NameHint");
    hint->setWordWrap(true);
    form->addRow(hint);
    left_ = MmBox(panel, "PropertyLeft");
    top_ = MmBox(panel, "PropertyTop");
    width_ = MmBox(panel, "PropertyWidth");
    height_ = MmBox(panel, "PropertyHeight");
    form->addRow("Слева", left_);
    form->addRow("Сверху", top_);
    form->addRow("Ширина", width_);
    form->addRow("Высота", height_);
    text_ = new QLineEdit(panel);
    text_->setObjectName("PropertyText");
    text_->setToolTip(
        "Переменные пишутся в скобках: [SERNUM], [NSER], [PO], [YEAR], [MONTH], [DATE]");
    form->addRow("Текст", text_);
    kind_ = new QComboBox(panel);
    kind_->setObjectName("PropertyKind");
    form->addRow("Вид кода", kind_);

    connect(name_, &QLineEdit::editingFinished, this, [this] {
        const QString old = canvas_->Selected();
        const QString wanted = name_->text().trimmed();
        // An empty selection, an unchanged name or a panel refill is not a rename. Trimming keeps
        // surrounding spaces from reaching the editor.
        if (filling_ || old.isEmpty() || wanted == old) {
            return;
        }
        // On success the page selects the new name, because the old one is gone. When Rename
        // refuses, the box is reset to the current name so the panel never shows a name the
        // template lacks.
        if (editor_->Rename(old, wanted)) {
            canvas_->Select(wanted);
        } else {
            name_->setText(old);
            ShowError(this, "Имя '" + wanted + "' уже занято или пусто.", "Редактор этикетки");
        }
    });
    // All four boxes share one handler. It compares every box with the object's rectangle, so a
    // change in any box applies only what differs.
    for (QDoubleSpinBox* box : {left_, top_, width_, height_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { ApplyGeometry(); });
    }
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        if (!filling_ && !canvas_->Selected().isEmpty()) {
            // The text is applied on editingFinished, so each finished entry is one edit, not one
            // per keystroke.
            editor_->SetAttr(canvas_->Selected(), "Text", text_->text());
        }
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The item data, not the title, is the BarType value. i is -1 when the box has been
        // emptied.
        if (!filling_ && i >= 0 && !canvas_->Selected().isEmpty()) {
            editor_->SetAttr(canvas_->Selected(), "BarType", kind_->itemData(i).toString());
        }
    });
}

// The editor reports the name it chose through the pointer, and on success that new object is
// selected.
void LabelDesigner::AddObject(NewObjectKind kind) {
    QString name;
    if (editor_->Add(kind, 1, 1, &name)) {
        canvas_->Select(name);
        canvas_->setFocus();  // the arrow keys move the new object at once
    }
}

// Order matters here. The selection is checked first, so the canvas and FillProperties never ask
// about an object that was removed. The canvas is resized to its sizeHint because an added or
// moved object can enlarge the page.
void LabelDesigner::Refresh() {
    if (!editor_->ObjectNames().contains(canvas_->Selected())) {
        canvas_->Select({});  // undone away
    }
    canvas_->resize(canvas_->sizeHint());
    canvas_->update();
    FillProperties();
}

// Writes the selected object's name, rectangle, text and barcode types into the panel while
// filling_ is set, so the panel's handlers ignore these writes. With no selection the fields are
// disabled but are still filled from the editor's answers for an empty name.
void LabelDesigner::FillProperties() {
    filling_ = true;
    const QString name = canvas_->Selected();
    const bool any = !name.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{name_, left_, top_, width_, height_, text_}) {
        w->setEnabled(any);
    }
    const QRectF r = editor_->RectMm(name);
    name_->setText(name);
    left_->setValue(r.left());
    top_->setValue(r.top());
    width_->setValue(r.width());
    height_->setValue(r.height());
    text_->setText(editor_->Attr(name, "Text"));
    kind_->clear();
    // o stays null without a selection, which leaves the kind box empty. For example, an object of
    // the two-dimensional element gets QR and DataMatrix, while a text object gets no entries and
    // the box is disabled.
    const label_engine::XmlNode* o = any ? editor_->Template().Find(name) : nullptr;
    for (const BarKind& k : kBarKinds) {
        if (o != nullptr && o->Name() == k.element) {
            kind_->addItem(k.title, QString(k.type));
        }
    }
    // findData returns -1 for a BarType that is not listed, which leaves the box with no current
    // item.
    kind_->setCurrentIndex(kind_->findData(editor_->Attr(name, "BarType")));
    kind_->setEnabled(kind_->count() > 0);
    filling_ = false;
}

// Turns the box values into at most two editor calls: a Move by the difference from the current
// rectangle, and a Resize to the boxes' width and height.
void LabelDesigner::ApplyGeometry() {
    const QString name = canvas_->Selected();
    if (filling_ || name.isEmpty()) {
        return;
    }
    const QRectF r = editor_->RectMm(name);
    // The boxes show one decimal: a change below that is no edit.
    if (std::abs(left_->value() - r.left()) >= 0.05 || std::abs(top_->value() - r.top()) >= 0.05) {
        // For example, a stored left of 10.04 is shown as 10.0, a difference of 0.04, so no move
        // is made. Typing 10.5 gives a difference of 0.46, and the object moves 0.46 mm to the
        // right.
        editor_->Move(name, left_->value() - r.left(), top_->value() - r.top());
    }
    if (std::abs(width_->value() - r.width()) >= 0.05 ||
        std::abs(height_->value() - r.height()) >= 0.05) {
        // Resize takes absolute sizes, so it stays correct even after the Move above changed the
        // rectangle that r was read from.
        editor_->Resize(name, width_->value(), height_->value());
    }
}

// Index 0 fits the paper to the view, and indexes 1 to 3 give 100, 200 and 400 percent.
// Out-of-range indexes are clamped, so -1 means fit.
void LabelDesigner::SetZoomChoice(int index) {
    static const double zooms[] = {0, 1, 2, 4};
    double zoom = zooms[std::clamp(index, 0, 3)];
    if (zoom == 0) {
        // Fit: the whole paper in the visible part of the page area.
        const auto& t = editor_->Template();
        // For example, at 96 dpi per_mm is about 3.78. A 58 × 40 mm label in a 600 × 440 viewport
        // gives min(560/219.2, 400/151.2), which is about 2.55. The result never drops below 0.25.
        const QSize view = scroll_->viewport()->size() - QSize(40, 40);
        const double per_mm = canvas_->logicalDpiX() / 25.4;
        zoom = std::max(0.25, std::min(view.width() / (t.PaperWidthMm() * per_mm),
                                       view.height() / (t.PaperHeightMm() * per_mm)));
    }
    canvas_->SetZoom(zoom);
}

// Returns whether the editor wrote the file. On failure the user is shown the path.
bool LabelDesigner::Save() {
    if (!editor_->Save(path_)) {
        ShowError(this, "Не удалось сохранить шаблон этикетки: " + path_, "Ошибка");
        return false;
    }
    return true;
}

void LabelDesigner::keyPressEvent(QKeyEvent* event) {
    // The tool bar's shortcuts take these keys while the window is active;
    // keys passed on by the page (or sent while it is not active) get the same.
    if (event->matches(QKeySequence::Undo)) {
        editor_->Stack().undo();
    } else if (event->matches(QKeySequence::Redo) ||
               event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        editor_->Stack().redo();
    } else if (event->matches(QKeySequence::Save)) {
        Save();
    } else {
        QDialog::keyPressEvent(event);
    }
}

// When the template is modified and the user answers yes, a failed save keeps the dialog open.
// Answering no closes it without saving.
void LabelDesigner::reject() {
    if (editor_->Modified() &&
        AskYesNo(this, "Шаблон этикетки изменён. Сохранить изменения?", "Редактор этикетки") &&
        !Save()) {
        return;  // kept open: the changes are not lost
    }
    QDialog::reject();
}

}  // namespace ui
