#include "ui/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace ui {

bool LoadQtTranslations(QCoreApplication& app) {
    // Russian whatever the session's locale: every operator text is Russian,
    // and Qt's own dialogs should not be the one English window.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QTranslator* loaded = translator.release();
    loaded->setParent(&app);  // the application owns it from here
    return QCoreApplication::installTranslator(loaded);
}

}  // namespace ui
