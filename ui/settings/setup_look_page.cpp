/*
 * Builds one combo box of skin names, starting at the current skin, and calls ApplySkin on each
 * change. No key is bound, so Save writes nothing for this page.
 */
#include "ui/settings/setup_look_page.h"

#include <QComboBox>
#include <QFormLayout>

#include "ui/common/skins.h"

namespace ui {

SetupLookPage::SetupLookPage(QWidget* parent, config::TFastIniFile& ini) : SetupPage(parent, ini) {
    auto* form = new QFormLayout(this);
    auto* skins = new QComboBox(this);
    skins->setObjectName("SkinSelector");
    skins->addItems(SkinNames());
    skins->setCurrentText(CurrentSkin());
    connect(skins, &QComboBox::currentTextChanged, this, [](const QString& s) { ApplySkin(s); });
    form->addRow("Оформление", skins);
}

}  // namespace ui
