#pragma once
// Fonts of tactical labels by their text type code: the family, the height and the text
// fields of the drawing style. Used by the sign previews, by the tactical object builder
// and, through TFileF20S_v6::SetFontOfType, by the sheet reader for the texts of user
// maps read from files and from the exchange server.

#include <QString>

class TSignStyle;

// The palette colour that turns a label's yellow box into the cyan one.
constexpr int kCyanBoxColour = 24;

// family = "Arial", height = 6.0; type 77 stops there (the style is untouched). Types 1
// to 14 and 20 to 38 take their row of the font table; every other type takes the height
// `type`, weight 75, no italics. Then the weight goes into the style's sign number, the
// italic flag (1 or 0) into its auxiliary code, rows with a box set the box byte to 1
// (others leave it), a box on colour 24 becomes 2, and the style's height field (bytes
// 12-13) gets the height x 40.
void GetFontOfType(int type, TSignStyle& style, QString& family, double& height);

// The hook the sheet reader calls for the texts of user maps.
void RegisterFontOfTypeForReader();
