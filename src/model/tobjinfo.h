#pragma once
// The description of a tactical object to be created, filled by the tactical dock and
// read by the tactical-object builder.

#include <cstdint>
#include <string>

class TObjInfo {
public:
    TObjInfo() = default;
    TObjInfo(const TObjInfo&) = default;
    TObjInfo& operator=(const TObjInfo&) = default;

    int16_t SignNumber = 0;
    int16_t LibKind = 11;    // the tactical point-sign library
    int16_t Colour = 0;      // low byte: palette colour of the style
    int16_t Width = 0;       // low byte: style byte 5
    uint8_t Shape = 0;       // 1 point, 2 conditional line, 3 line, 4 area, 5 text
    uint8_t RepeatSem = 1;   // repeat the last characteristics
    uint8_t MinLevel = 0;    // minimum detail level of the style
    uint8_t Spare = 0;
    int16_t SignBox[4] = {0, 0, 0, 0};  // sign frame in screen pixels
    int16_t SignType = 1;    // 5: a caption alone
    std::string Name;
    std::string Name2;
    std::string Code;
    std::string FontName;
    uint8_t Method = 0;      // drawing method code
    uint8_t Italic = 0;
    uint8_t Weight = 50;
    uint8_t Spare2 = 0;
    int16_t Placement = 0;
    int16_t FontSize = 40;
    std::string LabelText;
    std::string FontFamily;
};
