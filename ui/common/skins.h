#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace ui {

// Where extra skins are looked for: "Skins" beside the executable when it
// exists, else the given folder (the SkinDir setting) when set, else the
// installed "../share/kalvet/Skins" beside the executable's folder. Each
// "<name>.qss" file there is a skin (a Qt style sheet over the default palette).
void SetSkinFolder(const QString& skin_dir);
QString SkinFolder();

// The built-in skins "Ubuntu (internal)" (the default), "Dark", "Classic",
// then the skins of the skin folder.
QStringList SkinNames();
// Applies a skin to the whole application at once; an unknown name gives the
// default. Returns the name applied.
QString ApplySkin(const QString& name);
QString CurrentSkin();
// The active palette's colour: 0 grid background, 1 grid text, 6 fixed
// cells, 7 their text, 8 selected cell, 9 its text (others: the window).
QColor SkinColor(int index);

}  // namespace ui
