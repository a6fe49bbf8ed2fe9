/*
 * Sets, stores and loads the fixed 18-byte style block. ToBytes and FromBytes mirror each other
 * offset by offset, so a change to one needs the same change in the other or stored styles read
 * back wrong.
 */
#include "model/tsignstyle.h"

#include "model/bytecodec.h"

void TSignStyle::Init(uint8_t libraryKind) {
    SignNumber = 1;
    AuxCode = 0;
    ColourIndex = 0;
    ShadeIndex = 0;
    Alpha = 255;
    Byte7 = 255;
    LibraryKind = libraryKind;
    MinDetail = 0;
    // 12 sets bits 2 and 3 (4 + 8).
    StyleFlags = 12;
    ScaleRatio = 1;
    PenWidth = 1;
    CaptionBox = 0;
    FontCode = 0;
    // Not kStyleChanged, so a freshly set style asks for no write-back.
    ChangeMark = 0;
    SizeStep = 1;
}

void TSignStyle::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutI16(out + 0, SignNumber);
    PutI16(out + 2, AuxCode);
    out[4] = ColourIndex;
    out[5] = ShadeIndex;
    out[6] = Alpha;
    out[7] = Byte7;
    out[8] = LibraryKind;
    out[9] = MinDetail;
    out[10] = StyleFlags;
    out[11] = ScaleRatio;
    PutI16(out + 12, PenWidth);
    out[14] = CaptionBox;
    out[15] = FontCode;
    out[16] = ChangeMark;
    out[17] = SizeStep;
}

// Takes every value as it comes, with no range check; `in` must hold all 18 bytes.
void TSignStyle::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    SignNumber = GetI16(in + 0);
    AuxCode = GetI16(in + 2);
    ColourIndex = in[4];
    ShadeIndex = in[5];
    Alpha = in[6];
    Byte7 = in[7];
    LibraryKind = in[8];
    MinDetail = in[9];
    StyleFlags = in[10];
    ScaleRatio = in[11];
    PenWidth = GetI16(in + 12);
    CaptionBox = in[14];
    FontCode = in[15];
    ChangeMark = in[16];
    SizeStep = in[17];
}
