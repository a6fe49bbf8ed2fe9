/*
 * Maps a label's type code to a font family and height for the caller and to text fields written
 * into a TSignStyle. Codes found in a fixed table take their row, and other codes get a height
 * computed from the code itself. The style is input as well as output, because its existing box
 * and colour decide the final box value. The same rules reach the sheet reader through a callback,
 * which takes effect once RegisterFontOfTypeForReader has run.
 */
#include "tactical/labelfonts.h"

#include <cmath>
#include <iterator>

#include "model/tfilef20s_v6.h"
#include "model/tsignstyle.h"

namespace {

struct FontRow {
    int type;
    bool narrow;
    double height;
    int16_t heightField;  // height x 40, as stored
    int weight;
    bool italic;
    bool box;
};

// The stored height is copied, not computed, so both columns must be changed together: 14.8 goes
// with 592. Rows are searched by type, so gaps such as 15 to 19 are fine.
constexpr FontRow kFontRows[] = {
    {1, false, 1.8, 72, 63, false, true},     {2, false, 2.1, 84, 75, false, true},
    {3, false, 2.5, 100, 75, false, true},    {4, false, 3.5, 140, 75, false, true},
    {5, false, 4.0, 160, 75, false, true},    {6, false, 4.5, 180, 75, false, true},
    {7, false, 6.0, 240, 75, false, false},   {8, false, 8.0, 320, 75, false, false},
    {9, false, 11.5, 460, 75, false, false},  {10, false, 14.5, 580, 75, false, false},
    {11, false, 17.0, 680, 63, false, false}, {12, false, 32.0, 1280, 75, false, false},
    {13, false, 49.0, 1960, 75, false, false}, {14, false, 10.5, 420, 75, true, false},
    {20, true, 2.0, 80, 75, true, false},     {21, true, 2.7, 108, 75, true, false},
    {22, true, 3.0, 120, 75, true, false},    {23, true, 3.5, 140, 75, true, false},
    {24, true, 4.0, 160, 75, true, false},    {25, true, 4.5, 180, 75, true, false},
    {26, true, 5.0, 200, 75, true, false},    {27, true, 5.5, 220, 75, true, false},
    {28, true, 6.0, 240, 75, true, true},     {29, true, 7.0, 280, 75, true, false},
    {30, true, 8.0, 320, 75, true, false},    {31, true, 9.0, 360, 75, true, false},
    {32, true, 10.0, 400, 75, true, false},   {33, true, 11.0, 440, 75, true, false},
    {34, true, 12.0, 480, 75, true, false},   {35, true, 14.8, 592, 75, true, false},
    {36, true, 18.0, 720, 75, true, false},   {37, true, 20.0, 800, 75, true, false},
    {38, true, 23.0, 920, 75, true, false},
};

const FontRow* RowOf(int type) {
    for (const FontRow& r : kFontRows)
        if (r.type == type) return &r;
    return nullptr;
}

}  // namespace

void GetFontOfType(int type, TSignStyle& style, QString& family, double& height) {
    family = QStringLiteral("Arial");
    height = 6.0;
    if (type == 77) return;
    int weight = 75;
    bool italic = false;
    int heightField = 0;
    if (const FontRow* row = RowOf(type)) {
        if (row->narrow) family = QStringLiteral("Arial Narrow");
        height = row->height;
        heightField = row->heightField;
        weight = row->weight;
        italic = row->italic;
        if (row->box) style.CaptionBox = 1;
    } else {
        // A code without a row is its own height: type 16 gives height 16 and a stored field of
        // 640.
        height = type * 4.8 / 4.8;
        heightField = int(std::trunc(height * 40.0));
    }
    style.SignNumber = int16_t(weight);
    style.AuxCode = italic ? 1 : 0;
    // Tests the style rather than the row, so a box the caller had already set turns cyan too.
    // Type 3 on colour 24 first gets box 1 from its row and ends with 2.
    if (style.CaptionBox != 0 && style.ColourIndex == kCyanBoxColour) style.CaptionBox = 2;
    style.PenWidth = int16_t(heightField);
}

void RegisterFontOfTypeForReader() {
    // The family and the floating-point height are dropped here; the reader receives only what was
    // written into the style, where the height survives as the x 40 field.
    TFileF20S_v6::SetFontOfType([](int fontCode, TSignStyle& style) {
        QString family;
        double height = 0.0;
        GetFontOfType(fontCode, style, family, height);
    });
}
