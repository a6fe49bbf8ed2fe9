#pragma once
// The description of a tactical object to be created, filled by the tactical dock
// (QCreateOTO) and read by the tactical-object builder. Strings are Windows-1251.

#include <cstdint>
#include <string>

class TObjInfo {
public:
    TObjInfo() = default;
    TObjInfo(const TObjInfo&) = default;
    TObjInfo& operator=(const TObjInfo&) = default;

    int16_t num = 0;          // sign, line or hatch number; kind 14: the text type code
    int16_t lib = 11;         // library kind: 1-3 map set, 11-13 tactical set, 14 text
    int16_t color = 0;        // palette colour index
    int16_t width = 0;        // width byte of the drawing style
    uint8_t local = 0;        // localisation 1 point, 2 conditional line, 3 line, 4 area, 5 text
    uint8_t scalable = 1;     // 1: the sign scales with the map
    uint8_t detail = 0;       // minimum detail level
    int16_t frame[4] = {0, 0, 0, 0};  // left, top, right, bottom of a tactical sign, pixels
    int16_t typesh = 1;       // shape type (auxiliary code); 5 a label alone
    std::string semPossible;  // possible characteristics
    std::string semRequired;  // required characteristics with their fixed values
    std::string code;         // classifier code
    std::string name;         // object name
    uint8_t oper = 0;         // drawing-method code (SposobCode); 1 a label alone
    uint8_t italic = 0;
    uint8_t weight = 50;      // label font weight on the 0..99 scale
    uint8_t box = 0;          // label background box
    int16_t textColor = 0;    // palette index of the label colour
    int16_t textHeight = 40;  // label height
    std::string text;         // label text
    std::string family;       // label font family
};
