/*
 * Builds the designer's property panel: an object group whose rows show only for the selected
 * object's kind, and a page group for paper size, orientation and margins. Fill copies the
 * editor's attributes into the fields with filling_ set, and the fields' signals write back
 * through Set, ApplyGeometry, SetPage or SetLandscape, each of which does nothing while filling_
 * is set, so refilling records no edits. Names, texts and typed fonts are written when editing
 * finishes; numbers and choices on each value change. Wheel events over unfocused spin and combo
 * boxes go to the surrounding scroll area instead.
 */
#include "ui/labels/label_properties.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "labels/label_variables.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/labels/label_canvas.h"

namespace ui {

namespace {

const char* const kCaption = "Редактор этикетки";

// Every number field has one decimal; ApplyGeometry's 0.05 mm threshold depends on that.
QDoubleSpinBox* NumberBox(QWidget* parent, const char* name, double low, double high, double step,
                          const char* suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);  // one change per value, not per digit
    return box;
}

// The default ±1000 mm range allows negative positions; sizes and margins pass 0 as the low end.
QDoubleSpinBox* MmBox(QWidget* parent, const char* name, double low = -1000, double high = 1000) {
    return NumberBox(parent, name, low, high, 0.5, " мм");
}

// Each item's data is the value stored in the file, which Set writes and SelectData looks up; the
// title is only shown.
QComboBox* Choice(QWidget* parent, const char* name,
                  std::initializer_list<std::pair<const char*, const char*>> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const auto& [title, value] : items) {
        box->addItem(title, QString(value));
    }
    return box;
}

// Barcode types for the kind list. FillObject offers only those whose element equals the selected
// object's kind, so a linear barcode is never offered a 2D type.
struct BarKind {
    const char* element;
    const char* title;
    const char* type;
};
const BarKind kBarKinds[] = {
    {"TfrxBarCodeView", "Code 39", "bcCode39"},
    {"TfrxBarCodeView", "Code 128", "bcCode128"},
    {"TfrxBarCodeView", "EAN-13", "bcCodeEAN13"},
    {"TfrxBarcode2DView", "QR", "bcCodeQR"},
    {"TfrxBarcode2DView", "DataMatrix", "bcCodeDataMatrix"},
};

// Frame.Typ: a number of side bits (1 left, 2 right, 4 top, 8 bottom) or,
// in newer files, the sides' names.
int FrameSides(const QString& typ) {
    // A numeric value keeps only the four side bits: 17 gives 1 (left). Names are tested each on
    // their own: "ftLeft, ftBottom" gives 1 | 8 = 9.
    bool numeric = false;
    const int sides = typ.toInt(&numeric);
    if (numeric) {
        return sides & 15;
    }
    return (typ.contains("ftLeft") ? 1 : 0) | (typ.contains("ftRight") ? 2 : 0) |
           (typ.contains("ftTop") ? 4 : 0) | (typ.contains("ftBottom") ? 8 : 0);
}

// An empty value selects the default, and so does a value that is not in the list; if the default
// is missing too, the box shows no item.
void SelectData(QComboBox* box, const QString& value, const QString& def) {
    const int i = box->findData(value.isEmpty() ? def : value);
    box->setCurrentIndex(i >= 0 ? i : box->findData(def));
}

}  // namespace

LabelProperties::LabelProperties(label_engine::LabelEditor& editor, LabelCanvas& canvas,
                                 QWidget* parent)
    : QWidget(parent), editor_(editor), canvas_(canvas) {
    setObjectName("DesignerProperties");
    auto* layout = new QVBoxLayout(this);
    object_box_ = new QGroupBox("Объект", this);
    object_box_->setObjectName("ObjectProperties");
    object_form_ = new QFormLayout(object_box_);
    BuildObject(*object_form_, object_box_);
    layout->addWidget(object_box_);
    auto* page_box = new QGroupBox("Страница", this);
    page_box->setObjectName("PageProperties");
    auto* page_form = new QFormLayout(page_box);
    BuildPage(*page_form, page_box);
    layout->addWidget(page_box);
    layout->addStretch(1);
    // Connected before Fill, so Fill's own setValue calls do emit signals; filling_ keeps them
    // from writing.
    Connect();
    // As wide as with every row shown: rows come and go with the selection.
    setMinimumWidth(sizeHint().width());
    // The wheel scrolls the panel; it changes a value only in the field
    // being edited (a box passing under the mouse keeps its value).
    for (QWidget* field : findChildren<QWidget*>()) {
        // StrongFocus keeps the wheel from focusing the box, so hasFocus in eventFilter stays
        // false until the box is clicked or tabbed to.
        if (qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field)) {
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(this);
        }
    }
    Fill();
}

void LabelProperties::BuildObject(QFormLayout& form, QWidget* box) {
    name_ = new QLineEdit(box);
    name_->setObjectName("PropertyName");
    form.addRow("Имя", name_);
    // Lines of their own: a wrapped label in a scrolled form gets cut.
    auto* hint = new QLabel(
        "Имена BarCode, BarCode1 … BarCode4:\nобъект получает серийный номер;\n"
        "имя BarCodeNSer — номер серии.",
        box);
    hint->setObjectName("NameHint");
    form.addRow(hint);
    left_ = MmBox(box, "PropertyLeft");
    top_ = MmBox(box, "PropertyTop");
    // Sizes cannot go below 0 mm.
    width_ = MmBox(box, "PropertyWidth", 0);
    height_ = MmBox(box, "PropertyHeight", 0);
    form.addRow("Слева", left_);
    form.addRow("Сверху", top_);
    form.addRow("Ширина", width_);
    form.addRow("Высота", height_);

    text_row_ = new QWidget(box);
    auto* text_layout = new QHBoxLayout(text_row_);
    text_layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QLineEdit(text_row_);
    text_->setObjectName("PropertyText");
    text_->setToolTip("Переменные пишутся в скобках, например [SERNUM]");
    variables_ = new QToolButton(text_row_);
    variables_->setObjectName("InsertVariable");
    variables_->setText("[…]");
    variables_->setToolTip("Вставить переменную");
    variables_->setPopupMode(QToolButton::InstantPopup);
    // The menu's entries are rebuilt from the template's variables in each FillObject.
    variables_->setMenu(new QMenu(variables_));
    text_layout->addWidget(text_, 1);
    text_layout->addWidget(variables_);
    form.addRow("Текст", text_row_);

    font_ = new QComboBox(box);
    font_->setObjectName("PropertyFont");
    // Editable so any family can be typed; NoInsert keeps typed names out of the list, and
    // font_chosen reads them from the edit field.
    font_->setEditable(true);
    font_->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    if (!families.contains("Arial")) {
        families.prepend("Arial");  // the labels' usual font, mapped by the system
    }
    font_->addItems(families);
    form.addRow("Шрифт", font_);
    font_size_ = new QSpinBox(box);
    font_size_->setObjectName("PropertyFontSize");
    // Pixels, stored in the file as a negative Font.Height: 13 px is written as -13.
    font_size_->setRange(1, 500);
    font_size_->setSuffix(" пикс.");
    font_size_->setKeyboardTracking(false);
    form.addRow("Размер шрифта", font_size_);
    style_row_ = new QWidget(box);
    auto* style_layout = new QHBoxLayout(style_row_);
    style_layout->setContentsMargins(0, 0, 0, 0);
    bold_ = new QCheckBox("Жирный", style_row_);
    bold_->setObjectName("PropertyBold");
    italic_ = new QCheckBox("Курсив", style_row_);
    italic_->setObjectName("PropertyItalic");
    style_layout->addWidget(bold_);
    style_layout->addWidget(italic_);
    form.addRow("Начертание", style_row_);
    align_ = Choice(box, "PropertyAlign",
                    {{"По левому краю", "haLeft"},
                     {"По центру", "haCenter"},
                     {"По правому краю", "haRight"},
                     {"По ширине", "haBlock"}});
    form.addRow("Выравнивание", align_);
    valign_ = Choice(box, "PropertyVAlign",
                     {{"Сверху", "vaTop"}, {"По центру", "vaCenter"}, {"Снизу", "vaBottom"}});
    form.addRow("По вертикали", valign_);
    rotation_ = Choice(box, "PropertyRotation",
                       {{"0°", "0"}, {"90°", "90"}, {"180°", "180"}, {"270°", "270"}});
    form.addRow("Поворот", rotation_);

    frame_row_ = new QWidget(box);
    auto* frame_layout = new QGridLayout(frame_row_);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    // The order matches FrameSides' bits, index i being bit 1 << i (left 1, right 2, top 4, bottom
    // 8), two boxes per grid row.
    const char* sides[][2] = {{"FrameLeft", "слева"},
                              {"FrameRight", "справа"},
                              {"FrameTop", "сверху"},
                              {"FrameBottom", "снизу"}};
    for (int i = 0; i < 4; ++i) {
        frame_[i] = new QCheckBox(sides[i][1], frame_row_);
        frame_[i]->setObjectName(sides[i][0]);
        frame_layout->addWidget(frame_[i], i / 2, i % 2);
    }
    form.addRow("Рамка", frame_row_);
    line_width_ = NumberBox(box, "PropertyLineWidth", 0.1, 50, 0.5, " пикс.");
    form.addRow("Толщина линии", line_width_);

    kind_ = new QComboBox(box);
    kind_->setObjectName("PropertyKind");
    form.addRow("Вид кода", kind_);
    auto_size_ = new QCheckBox("Ширина по данным", box);
    auto_size_->setObjectName("PropertyAutoSize");
    auto_size_->setToolTip("Ширина штрих-кода следует из данных; снимите, чтобы задать ширину");
    form.addRow("", auto_size_);
    show_text_ = new QCheckBox("Текст под кодом", box);
    show_text_->setObjectName("PropertyShowText");
    form.addRow("", show_text_);
    // The wide-to-narrow bar ratio is limited to 2 to 3.
    ratio_ = NumberBox(box, "PropertyRatio", 2, 3, 0.1, "");
    form.addRow("Широкий / узкий", ratio_);
}

void LabelProperties::BuildPage(QFormLayout& form, QWidget* box) {
    paper_width_ = MmBox(box, "PaperWidth", 1, 2000);
    paper_height_ = MmBox(box, "PaperHeight", 1, 2000);
    form.addRow("Ширина бумаги", paper_width_);
    form.addRow("Высота бумаги", paper_height_);
    orientation_ =
        Choice(box, "PaperOrientation", {{"Книжная", "portrait"}, {"Альбомная", "landscape"}});
    form.addRow("Ориентация", orientation_);
    // The object names are also the attribute names the page lambda passes to SetPage, so renaming
    // a box changes what it edits. The Left, Top, Right, Bottom order must match the sides in
    // FillPage.
    const char* margins[][2] = {{"LeftMargin", "Поле слева"},
                                {"TopMargin", "Поле сверху"},
                                {"RightMargin", "Поле справа"},
                                {"BottomMargin", "Поле снизу"}};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = MmBox(box, margins[i][0], 0, 1000);
        form.addRow(margins[i][1], margins_[i]);
    }
}

void LabelProperties::Connect() {
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        const QString old = canvas_.Selected();
        const QString wanted = name_->text().trimmed();
        // Nothing to do while filling, with no selection, or when the trimmed name is unchanged.
        if (filling_ || old.isEmpty() || wanted == old) {
            return;
        }
        // Taken before the rename: the canvas drops names that are gone.
        QStringList names = canvas_.SelectedNames();
        // On success the new name replaces the old one in the selection and the other selected
        // objects stay selected; on failure the field shows the old name again.
        if (editor_.Rename(old, wanted)) {
            names.removeOne(old);
            canvas_.SelectMany(names << wanted);
        } else {
            name_->setText(old);
            ShowError(this, "Имя '" + wanted + "' уже занято или пусто.", kCaption);
        }
    });
    // The four boxes share ApplyGeometry, which reads all four values together.
    for (QDoubleSpinBox* box : {left_, top_, width_, height_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { ApplyGeometry(); });
    }
    connect(text_, &QLineEdit::editingFinished, this, [this] { Set("Text", text_->text()); });
    connect(variables_->menu(), &QMenu::triggered, this,
            [this](QAction* a) { InsertVariable(a->data().toString()); });
    // Picked from the list or typed; leaving the box unchanged is no edit
    // (an object without a font shows Arial and keeps having none).
    const auto font_chosen = [this] {
        const QString family = font_->currentText().trimmed();
        if (!family.isEmpty() && family != shown_font_) {
            Set("Font.Name", family);
        }
    };
    // One choice may fire both signals; Set skips a value the object already has, so it is written
    // once.
    connect(font_, &QComboBox::activated, this, font_chosen);
    connect(font_->lineEdit(), &QLineEdit::editingFinished, this, font_chosen);
    connect(font_size_, &QSpinBox::valueChanged, this,
            [this](int px) { Set("Font.Height", QString::number(-px)); });
    for (QCheckBox* box : {bold_, italic_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            // Underline and strike-out bits of the file stay as they were.
            const int style = editor_.Attr(canvas_.Selected(), "Font.Style").toInt() & ~3;
            Set("Font.Style", QString::number(style | (bold_->isChecked() ? 1 : 0) |
                                              (italic_->isChecked() ? 2 : 0)));
        });
    }
    for (QComboBox* box : {align_, valign_, rotation_, kind_}) {
        // Maps each box's object name to the attribute it writes; static, so it is built once for
        // the whole loop.
        static const QHash<QString, QString> attributes = {{"PropertyAlign", "HAlign"},
                                                           {"PropertyVAlign", "VAlign"},
                                                           {"PropertyRotation", "Rotation"},
                                                           {"PropertyKind", "BarType"}};
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int i) {
            // Index -1 comes from clearing a box, as FillObject does with kind_, and writes
            // nothing.
            if (i >= 0) {
                Set(attributes.value(box->objectName()), box->itemData(i).toString());
            }
        });
    }
    // Toggling any side rewrites Frame.Typ as a number, so a Typ given by names is stored as its
    // bit value.
    for (QCheckBox* side : frame_) {
        connect(side, &QCheckBox::toggled, this, [this] { SetFrameSides(); });
    }
    connect(line_width_, &QDoubleSpinBox::valueChanged, this,
            [this](double w) { Set("Frame.Width", QString::number(w)); });
    connect(auto_size_, &QCheckBox::toggled, this, [this](bool on) {
        const QString name = canvas_.Selected();
        if (filling_ || name.isEmpty()) {
            return;
        }
        // Off: the barcode keeps the width it has now, not the file's old one.
        const QRectF shown = editor_.ShownRectMm(name);
        // The flag and the resize are made between BeginGesture and EndGesture, as one gesture
        // under that title.
        editor_.BeginGesture();
        editor_.SetAttr(name, "AutoSize", on ? "True" : "False");
        if (!on) {
            editor_.Resize(name, shown.width(), shown.height());
        }
        editor_.EndGesture("Ширина по данным");
    });
    connect(show_text_, &QCheckBox::toggled, this,
            [this](bool on) { Set("ShowText", on ? "True" : "False"); });
    connect(ratio_, &QDoubleSpinBox::valueChanged, this,
            [this](double r) { Set("WideBarRatio", QString::number(r)); });

    // A page change the editor refuses puts the stored page values back into the fields and says
    // why.
    const auto page = [this](const QString& attribute, double mm) {
        if (!filling_ && !editor_.SetPage(attribute, mm)) {
            // FillPage sets filling_ itself, so restoring the fields does not call page again.
            FillPage();
            ShowError(this, "Поля не оставляют места для этикетки на бумаге этого размера.",
                      kCaption);
        }
    };
    connect(paper_width_, &QDoubleSpinBox::valueChanged, this,
            [page](double mm) { page("PaperWidth", mm); });
    connect(paper_height_, &QDoubleSpinBox::valueChanged, this,
            [page](double mm) { page("PaperHeight", mm); });
    for (QDoubleSpinBox* box : margins_) {
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [page, box](double mm) { page(box->objectName(), mm); });
    }
    connect(orientation_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 1 is landscape; on a refusal the fields are refilled from the editor.
        if (!filling_ && !editor_.SetLandscape(i == 1)) {
            FillPage();  // a square paper stays as it is
        }
    });
}

bool LabelProperties::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    // Only a wheel over a field without focus is taken; a focused field keeps its normal wheel
    // editing.
    if (event->type() == QEvent::Wheel && field != nullptr && !field->hasFocus()) {
        // The panel is expected inside a scroll area's viewport: the viewport is its parent and
        // the area the viewport's parent. Without such an area the wheel scrolls nothing.
        QWidget* viewport = parentWidget();
        if (auto* area =
                qobject_cast<QAbstractScrollArea*>(viewport ? viewport->parentWidget() : nullptr)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), event);
        }
        // Returning true keeps the field from changing its value in both cases.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LabelProperties::Fill() {
    // filling_ stays set through both parts, so no field signal writes back.
    filling_ = true;
    FillObject(canvas_.Selected());
    FillPage();
    filling_ = false;
}

void LabelProperties::FillObject(const QString& name) {
    const QString kind = editor_.Kind(name);
    const int count = int(canvas_.SelectedNames().size());
    // With object A selected among three objects the title shows A and the count 3; no selection
    // disables the whole group.
    object_box_->setTitle(name.isEmpty() ? QString("Объект не выбран")
                          : count > 1 ? QString("Объект %1 (выбрано %2)").arg(name).arg(count)
                                      : "Объект " + name);
    object_box_->setEnabled(!name.isEmpty());
    // The kind decides the visible rows: text for memos and both barcode kinds, font for memos and
    // linear codes, style, alignment and frame only for memos, and line width also for lines and
    // shapes.
    const bool memo = kind == "TfrxMemoView" || kind == "TfrxSysMemoView";
    const bool linear = kind == "TfrxBarCodeView";
    const bool two_d = kind == "TfrxBarcode2DView";
    const bool stroke = kind == "TfrxLineView" || kind == "TfrxShapeView";
    object_form_->setRowVisible(text_row_, memo || linear || two_d);
    object_form_->setRowVisible(font_, memo || linear);
    object_form_->setRowVisible(font_size_, memo || linear);
    object_form_->setRowVisible(style_row_, memo);
    object_form_->setRowVisible(align_, memo);
    object_form_->setRowVisible(valign_, memo);
    object_form_->setRowVisible(rotation_, memo || linear || two_d);
    object_form_->setRowVisible(frame_row_, memo);
    object_form_->setRowVisible(line_width_, memo || stroke);
    object_form_->setRowVisible(kind_, linear || two_d);
    object_form_->setRowVisible(show_text_, linear);
    object_form_->setRowVisible(auto_size_, linear);
    object_form_->setRowVisible(ratio_, linear);

    // What is drawn: an auto-sized barcode is as wide as its bars.
    const QRectF r = editor_.ShownRectMm(name);
    name_->setText(name);
    left_->setValue(r.left());
    top_->setValue(r.top());
    width_->setValue(r.width());
    height_->setValue(r.height());
    const auto attr = [&](const char* a) { return editor_.Attr(name, a); };
    text_->setText(attr("Text"));
    QMenu* menu = variables_->menu();
    menu->clear();
    // The template's own list first, then every other variable the station
    // fills (the run's values, the station, SN), each with its meaning.
    const auto meaning = [](const QString& item) {
        for (const labels::VariableName& v : labels::LabelVariableNames()) {
            if (Q(v.name) == item) {
                return Q(v.meaning);
            }
        }
        return QString();
    };
    const QStringList items = editor_.Template().VariableItems();
    for (const QString& item : items) {
        // An item starting with a space is a section heading, shown trimmed.
        if (item.startsWith(' ')) {
            menu->addSection(item.trimmed());
        } else {
            const QString m = meaning(item);
            menu->addAction(m.isEmpty() ? item : item + " — " + m)->setData(item);
        }
    }
    menu->addSection("Тест и станция");
    // Variables already in the template's list are not added twice.
    for (const labels::VariableName& v : labels::LabelVariableNames()) {
        if (!items.contains(Q(v.name))) {
            menu->addAction(Q(v.name) + " — " + Q(v.meaning))->setData(Q(v.name));
        }
    }
    // Kept so font_chosen can tell an unchanged box from a real choice.
    shown_font_ = attr("Font.Name").isEmpty() ? "Arial" : attr("Font.Name");
    font_->setEditText(shown_font_);
    bool ok = false;
    const int height = attr("Font.Height").toInt(&ok);
    // A missing, unreadable or zero height shows 13 px; -16 shows 16.
    font_size_->setValue(ok && height != 0 ? std::abs(height) : 13);
    bold_->setChecked(attr("Font.Style").toInt() & 1);
    italic_->setChecked(attr("Font.Style").toInt() & 2);
    SelectData(align_, attr("HAlign"), "haLeft");
    SelectData(valign_, attr("VAlign"), "vaTop");
    SelectData(rotation_, attr("Rotation"), "0");
    const int sides = FrameSides(attr("Frame.Typ"));
    for (int i = 0; i < 4; ++i) {
        frame_[i]->setChecked(sides & (1 << i));
    }
    // An empty Frame.Width shows 1 px; an empty WideBarRatio likewise shows 2.
    line_width_->setValue(attr("Frame.Width").isEmpty() ? 1 : attr("Frame.Width").toDouble());
    // The kind list is rebuilt for this object's element; a BarType not in it leaves no item
    // selected.
    kind_->clear();
    for (const BarKind& k : kBarKinds) {
        if (kind == k.element) {
            kind_->addItem(k.title, QString(k.type));
        }
    }
    kind_->setCurrentIndex(kind_->findData(attr("BarType")));
    // Only an explicit "False", in any case, turns these off; a missing attribute counts as on.
    show_text_->setChecked(attr("ShowText").compare("False", Qt::CaseInsensitive) != 0);
    const bool auto_size = attr("AutoSize").compare("False", Qt::CaseInsensitive) != 0;
    auto_size_->setChecked(auto_size);
    width_->setEnabled(!(linear && auto_size));  // the bars decide it
    ratio_->setValue(attr("WideBarRatio").isEmpty() ? 2 : attr("WideBarRatio").toDouble());
}

void LabelProperties::FillPage() {
    // Saves and restores filling_, so FillPage works both inside Fill and from the page handlers.
    const bool was = filling_;
    filling_ = true;
    const auto& t = editor_.Template();
    paper_width_->setValue(t.PaperWidthMm());
    paper_height_->setValue(t.PaperHeightMm());
    orientation_->setCurrentIndex(editor_.Landscape() ? 1 : 0);
    // The same order as the margin boxes built in BuildPage.
    const char16_t* sides[] = {u"Left", u"Top", u"Right", u"Bottom"};
    for (int i = 0; i < 4; ++i) {
        margins_[i]->setValue(t.MarginMm(sides[i]));
    }
    filling_ = was;
}

void LabelProperties::ApplyGeometry() {
    const QString name = canvas_.Selected();
    if (filling_ || name.isEmpty()) {
        return;
    }
    // A size change goes through SetRect with the whole rect. Only when the size is unchanged does
    // a position change go through Move, by the difference: left 10.0 to 12.5 moves by 2.5.
    const QRectF r = editor_.ShownRectMm(name);
    // The boxes show one decimal: a change below that is no edit.
    const QRectF wanted(left_->value(), top_->value(), width_->value(), height_->value());
    // Half of the shown tenth: 10.04 against 10.0 is no change, 10.05 is one.
    const auto differs = [](double a, double b) { return std::abs(a - b) >= 0.05; };
    if (differs(wanted.width(), r.width()) || differs(wanted.height(), r.height())) {
        editor_.SetRect(name, wanted);
    } else if (differs(wanted.left(), r.left()) || differs(wanted.top(), r.top())) {
        editor_.Move(name, wanted.left() - r.left(), wanted.top() - r.top());
    }
}

void LabelProperties::Set(const QString& attribute, const QString& value) {
    const QString name = canvas_.Selected();
    // An unchanged value is not written, so refills and repeated signals add no edits.
    if (!filling_ && !name.isEmpty() && editor_.Attr(name, attribute) != value) {
        editor_.SetAttr(name, attribute, value);
    }
}

void LabelProperties::SetFrameSides() {
    int sides = 0;
    for (int i = 0; i < 4; ++i) {
        sides |= frame_[i]->isChecked() ? 1 << i : 0;
    }
    // Left and bottom ticked give 1 | 8 = 9.
    Set("Frame.Typ", QString::number(sides));
}

void LabelProperties::InsertVariable(const QString& name) {
    // Inserted at the cursor, replacing any selected text, then written at once rather than on
    // editingFinished.
    text_->insert("[" + name + "]");
    Set("Text", text_->text());
    // Focus goes back to the text field so typing continues there.
    text_->setFocus();
}

}  // namespace ui
