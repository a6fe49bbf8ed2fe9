#pragma once
// Fonts of map texts. The classifier and the sign library name Windows fonts ("Arial",
// "Arial Narrow", "Times New Roman", ...); they are mapped once, here, to the
// metric-compatible Liberation fonts so that texts have the same size on every machine.

#include <QFont>
#include <QString>

// Installs the substitutions (once; later calls do nothing).
void InstallFontSubstitutes();

// QFont weight from the 0..99 weight scale the styles and libraries store (50 normal,
// 63 demi-bold, 75 bold, 87 black).
QFont::Weight FontWeightFromLegacy(int weight);

// A font of the family with the legacy weight, italic flag and point size (at least 1);
// the substitutions are installed first.
QFont MapFont(const QString& family, int legacyWeight, bool italic, int pointSize);
