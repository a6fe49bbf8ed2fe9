/*
 * Ties the object keys of an SXF sheet to classes of the demo classifier and builds the libraries
 * those classes draw with. One static rule table is the common source: the type list is the map
 * set's types plus the rule types it lacks, and the import's object code table is the same rules
 * printed as text. Types refer to signs, lines and fills by number, and a number is the place at
 * which the library builders add the pattern. The enums below and the order of the drawing calls
 * must therefore change together. The characteristic table stands apart and comes from its own
 * list of codes.
 */
#include "topoclasses.h"

#include <cassert>
#include <set>
#include <string>
#include <utility>

// The map set's writers and its palette, sign, line and fill numbers.
using namespace fixtures;

namespace {

// Palette entries beyond the named ones.
enum : int {
    kColourWhite = 16,
    kColourPaleGreen = 19,
    kColourPaleBlue = 20,
    kColourCream = 21,
    kColourDarkBrown = 22,
    kColourSand = 26,
    kColourMidGreen = 27,
    kColourLightBrown = 28,
    kColourOffWhite = 30,
    kOwn = 255,  // the sign's own colours
};

// Signs after the map set's nine.
enum : int {
    // The values run from 10 to 29 without a gap, and DemoSignLibrary draws the signs in this same
    // order. A new sign is easiest to add at the end, after kSignCulvert, with the assert there
    // moved to the new last name; one put in the middle shifts the number of every sign after it.
    kSignHouse = 10,
    kSignSlopeTick,
    kSignWaterEdge,
    kSignWaterfall,
    kSignTowerMast,
    kSignChimney,
    kSignFuel,
    kSignLighthouse,
    kSignFactory,
    kSignStation,
    kSignTunnel,
    kSignRoadNumber,
    kSignRoadPost,
    kSignSocial,
    kSignRock,
    kSignBenchmark,
    kSignDepth,
    kSignCurrent,
    kSignNavigation,
    kSignCulvert,
};

// Lines after the map set's five (15 to 19).
enum : int {
    // Must equal the number that the line writer hands out in DemoLineLibrary, which asserts it.
    kLinePower = 20,
};
// Plain line types of the renderer.
enum : int {
    // DemoLineLibrary adds no pattern for these three; the rules pass the numbers on as they are,
    // in the same field as a library line.
    kLineDashed = 316,
    kLineDotted = 317,
    kLineDashDot = 318,
};

// Fills after the map set's five; the empty fill comes last, as inner contours take the
// library's last pattern.
enum : int {
    // Numbers 6 to 10, in the order DemoBrushLibrary adds the fills. A new fill goes before
    // kBrushEmpty in both places, or inner contours would be filled with the new pattern instead
    // of staying empty.
    kBrushSolid = 6,
    kBrushOrchard,
    kBrushVineyard,
    kBrushMeadow,
    kBrushEmpty,
};

// Outline styles of fills (low four bits of the auxiliary code).
enum : int {
    // Area passes one of these as the auxiliary code. The forest rule 71100000 writes the plain
    // number 3, which is the same as kOutlineDotted.
    kOutlineNone = 0,
    kOutlineDarker = 2,
    kOutlineDotted = 3,
    kOutlineDashed = 4,
};

// Vector sign placement: anchored at the first point and turned to the second (1),
// stretched between the two (11), anchored at the first point unturned (9).
enum : int {
    // Vector passes one of these as the auxiliary code. The mode decides how a sign has to be
    // drawn: a turned sign starts from its origin or is centred on it and lies along the x axis,
    // while an upright one is drawn as it should look on the sheet.
    kTurned = 1,
    kStretched = 11,
    kUpright = 9,
};

constexpr const char* kNone = "";  // no fixed characteristics

// An object type: code, kind, library, auxiliary code, sign, line or fill, colour, order
// (3 drawn first), detail level 0 and name.
ObjectType T(const char* code, char kind, int library, int aux, int sign, int colour, int order,
             const char* name) {
    // The values go in by position, so this order has to follow the fields of ObjectType. The
    // helpers below all come through here, which keeps that dependence in one place.
    return ObjectType{code, kind, library, aux, sign, colour, order, 0, name};
}
// Gives kind '1' from sign library 1. With the default kOwn the sign keeps the colours it was
// drawn with in DemoSignLibrary.
ObjectType Point(const char* code, int sign, const char* name, int colour = kOwn) {
    return T(code, '1', 1, 0, sign, colour, 0, name);
}
// Gives kind 'U', although the SXF key of such an object ends in 4: the key 44200000*4 leads to
// 44200000*U. It draws from the same library 1 as Point, so one sign can serve both, as
// kSignCulvert does.
ObjectType Vector(const char* code, int mode, int sign, const char* name, int colour = kOwn) {
    return T(code, 'U', 1, mode, sign, colour, 0, name);
}
ObjectType Line(const char* code, int line, int colour, int order, const char* name, int casing = 0) {
    return T(code, '2', 2, casing, line, colour, order, name);
}
// The order is fixed at 3, so areas are drawn before the lines (1 or 2) and the signs (0) and
// cannot cover them.
ObjectType Area(const char* code, int brush, int colour, int outline, const char* name) {
    return T(code, '3', 3, outline, brush, colour, 3, name);
}
// Captions take their style from their characteristics; the table only names them.
ObjectType Caption(const char* code, const char* name) {
    // Sign 50 and black are the same for all captions. The template captions at the end of the
    // rules call T directly because they need kind '7' instead of '4'.
    return T(code, '4', 0, 0, 50, kColourBlack, 0, name);
}

}  // namespace

// The last digit of a key and the kind of its type go together in every row: 0 gives '2' (line), 1
// gives '3' (area), 2 gives '1' (point), 3 gives '4' (caption), 4 gives 'U' (vector) and 5 gives
// '7' (template caption). A new row has to keep to this pairing. The code may differ from the
// key's: 31410000*0 leads to 31140000, and 31410000*1 to 31150000.
const std::vector<TopoClass>& TopoClasses() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Keys have to be unique, because TopoObjectCodeTable writes each row without looking for an
    // earlier one with the same key.
    static const std::vector<TopoClass> rules = {
        // Mathematical basis: control points, the graticule's ticks and the kilometre grid.
        {"11200000*2", Point("11200000", kSignGeodeticPoint, "Пункт государственной геодезической сети"),
         kNone},
        {"11300000*2", Point("11300000", kSignGeodeticPoint, "Пункт геодезической сети сгущения"), kNone},
        {"12120000*2", Point("12120000", kSignBenchmark, "Нивелирный знак"), kNone},
        {"13111000*0", Line("13111000", 1, kColourBlack, 1, "Выход линии меридиана"), kNone},
        {"13121000*0", Line("13121000", 1, kColourBlack, 1, "Выход линии параллели"), kNone},
        {"13210000*0", Line("13210000", 1, kColourBlack, 1, "Вертикальная линия прямоугольной сетки"), kNone},
        {"13220000*0", Line("13220000", 1, kColourBlack, 1, "Горизонтальная линия прямоугольной сетки"),
         kNone},
        {"13410000*0", Line("13410000", 1, kColourBlack, 1, "Пересечение линий сетки по меридиану"), kNone},
        {"13420000*0", Line("13420000", 1, kColourBlack, 1, "Пересечение линий сетки по параллели"), kNone},
        // Relief, brown: contours take the demo's own contour classes.
        {"21100000*0", Line("22200000", 2, kColourBrown, 2, "Горизонталь утолщённая"), kNone},
        {"21200000*0", Line("22100000", 1, kColourBrown, 2, "Горизонталь основная"), kNone},
        {"21300000*0", Line("22150000", kLineDashed, kColourBrown, 2, "Горизонталь дополнительная"), kNone},
        {"22212000*0", Line("22212000", 2, kColourDarkBrown, 2, "Промоина"), kNone},
        {"22320000*0", Line("22320000", kLineCliff, kColourBrown, 2, "Уступ"), kNone},
        {"22410000*1",
         Area("22410000", kBrushDots, kColourDarkBrown, kOutlineDarker, "Скалы и скалистые обрывы"), kNone},
        {"22612000*2", Point("22612000", kSignRock, "Скала-останец"), kNone},
        {"22630000*0", Line("22630000", kLineCliff, kColourBrown, 2, "Обрыв земляной искусственный"), kNone},
        {"23100000*4", Vector("23100000", kTurned, kSignSlopeTick, "Бергштрих", kColourBrown), kNone},
        // Hydrography, blue; water areas filled.
        {"31110000*1", Area("31110000", kBrushSolid, kColourWater, kOutlineDarker, "Акватория моря"), kNone},
        {"31242000*0", Line("31242000", kLineCliff, kColourDarkBrown, 1, "Берег обрывистый без пляжа"),
         kNone},
        {"31310000*0", Line("31310000", 1, kColourBlue, 1, "Изобата"), kNone},
        {"31320000*2", Point("31320000", kSignWaterEdge, "Отметка уреза воды"), kNone},
        {"31333000*2", Point("31333000", kSignCulvert, "Буна"), kNone},
        {"31334000*2", Point("31334000", kSignNavigation, "Подводная опасность"), kNone},
        {"31335100*4", Vector("31335100", kTurned, kSignWaterfall, "Водопад"), kNone},
        {"31410000*0", Line("31140000", 2, kColourBlue, 1, "Река"), kNone},
        {"31410000*1", Area("31150000", kBrushSolid, kColourWater, kOutlineDarker, "Река (площадная)"),
         kNone},
        {"31510000*2", Point("31510000", kSignDepth, "Отметка глубины"), kNone},
        {"31521000*0", Line("31521000", 1, kColourBlue, 1, "Направление основного течения"), kNone},
        {"31531000*4", Vector("31531000", kTurned, kSignCurrent, "Направление течения"), kNone},
        {"31612000*4", Vector("31612000", kUpright, kSignSpring, "Родник"), kNone},
        {"32130000*0", Line("32130000", 2, kColourDarkGrey, 1, "Дамба подводная"), kNone},
        {"32230000*1", Area("32230000", kBrushSolid, kColourGrey, kOutlineDarker, "Мол, причал"), kNone},
        {"32410000*2", Point("32410000", kSignLighthouse, "Маяк"), kNone},
        {"32450000*2", Point("32450000", kSignNavigation, "Навигационный знак"), kNone},
        {"33130000*0", Line("33130000", 3, kColourDarkGrey, 1, "Плотина"), kNone},
        {"33130000*2", Point("33130000", kSignCulvert, "Плотина"), kNone},
        {"34000000*1", Area("34000000", kBrushSolid, kColourCream, kOutlineDarker, "Остров"), kNone},
        // Settlements: blocks and buildings.
        {"41100000*1", Area("41100000", kBrushDots, kColourYellow, kOutlineDarker, "Квартал"), kNone},
        {"42100000*1", Area("42100000", kBrushSolid, kColourCream, kOutlineDarker, "Посёлок сельского типа"),
         kNone},
        {"42200000*4", Vector("42200000", kUpright, kSignSettlement, "Посёлок (внемасштабный)"), kNone},
        {"43400000*1", Area("43400000", kBrushOrchard, kColourMidGreen, kOutlineDarker, "Садовые участки"),
         kNone},
        {"44200000*1", Area("44200000", kBrushSolid, kColourDarkGrey, kOutlineDarker, "Строение"), kNone},
        {"44200000*4", Vector("44200000", kTurned, kSignHouse, "Строение"), kNone},
        {"45100000*1",
         Area("45100000", kBrushSolid, kColourOrange, kOutlineDarker, "Квартал с огнестойкими строениями"),
         kNone},
        {"45111000*1", Area("45111000", kBrushSolid, kColourSand, kOutlineDarker, "Городской квартал"),
         kNone},
        {"45140000*1",
         Area("45140000", kBrushSolid, kColourYellow, kOutlineDarker, "Квартал с неогнестойкими строениями"),
         kNone},
        {"45160000*1",
         Area("45160000", kBrushSolid, kColourCream, kOutlineDarker, "Квартал дачной застройки"), kNone},
        {"45200000*0", Line("45200000", 2, kColourDarkGrey, 1, "Улица"), kNone},
        {"45210000*0", Line("45210000", 1, kColourGrey, 1, "Проезд"), kNone},
        {"45400000*1",
         Area("45400000", kBrushEmpty, kColourDarkGrey, kOutlineDashed, "Часть населённого пункта"), kNone},
        // Industry, agriculture and public buildings.
        {"51131000*2", Point("51131000", kSignFactory, "Промышленное предприятие"), kNone},
        {"51132000*4", Vector("51132000", kUpright, kSignTowerMast, "Вышка, водокачка"), kNone},
        {"51211100*2", Point("51211100", kSignFuel, "Склад горючего"), kNone},
        {"51220000*2", Point("51220000", kSignFuel, "Автозаправочная станция"), kNone},
        {"51230000*2", Point("51230000", kSignFuel, "Газораспределительная станция"), kNone},
        {"51312000*0", Line("51312000", kLinePower, kColourDarkGrey, 1, "Линия электропередачи"), kNone},
        {"51320000*0",
         Line("51320000", kLinePower, kColourBlack, 1, "Линия электропередачи на металлических опорах"),
         kNone},
        {"51330000*0", Line("51330000", kLineDashDot, kColourDarkGrey, 1, "Линия связи подводная"), kNone},
        {"51410000*2", Point("51410000", kSignTowerMast, "Башня"), kNone},
        {"51420000*2", Point("51420000", kSignChimney, "Заводская труба"), kNone},
        {"51461000*1", Area("51461000", kBrushSolid, kColourGrey, kOutlineDarker, "Резервуар"), kNone},
        {"51461000*2", Point("51461000", kSignCulvert, "Резервуар"), kNone},
        {"51470000*4", Vector("51470000", kUpright, kSignTowerMast, "Мачта, опора"), kNone},
        {"51500000*4", Vector("51500000", kUpright, kSignFactory, "Промышленный объект"), kNone},
        {"52100000*1",
         Area("52100000", kBrushDots, kColourLightBrown, kOutlineDarker, "Сельскохозяйственный объект"),
         kNone},
        {"53340000*2", Point("53340000", kSignSocial, "Памятник"), kNone},
        {"53411000*2", Point("53411000", kSignSocial, "Культовое сооружение"), kNone},
        {"53511000*1",
         Area("53511000", kBrushSolid, kColourPaleGreen, kOutlineDarker, "Спортивное сооружение"), kNone},
        {"53511000*4", Vector("53511000", kUpright, kSignSocial, "Спортивное сооружение"), kNone},
        {"53512000*4", Vector("53512000", kUpright, kSignSocial, "Спортивная площадка"), kNone},
        {"53530000*2", Point("53530000", kSignSocial, "Место отдыха"), kNone},
        {"53600000*1", Area("53600000", kBrushEmpty, kColourViolet, kOutlineDashed, "Санаторий, дом отдыха"),
         kNone},
        {"53600000*4", Vector("53600000", kUpright, kSignSocial, "Санаторий, дом отдыха"), kNone},
        {"53610000*4", Vector("53610000", kUpright, kSignSocial, "Турбаза, лагерь"), kNone},
        // Roads by class: highways red, main roads orange, improved dirt roads yellow.
        {"61111000*0", Line("62100000", kLineRailway, kColourBlack, 1, "Железная дорога"), kNone},
        {"61220000*0", Line("61220000", 12, kColourRed, 1, "Автомагистраль", kColourBlack), kNone},
        {"61230000*0", Line("61230000", 11, kColourOrange, 1, "Автомобильная дорога", kColourDarkGrey),
         kNone},
        {"61310000*0", Line("61310000", 13, kColourYellow, 1, "Улучшенная грунтовая дорога", kColourBlack),
         kNone},
        {"61320000*0", Line("61320000", 2, kColourDarkBrown, 1, "Грунтовая дорога"), kNone},
        {"61330000*0", Line("61330000", kLineDashed, kColourDarkBrown, 1, "Полевая, лесная дорога"), kNone},
        {"61980000*4", Vector("61980000", kUpright, kSignRoadPost, "Километровый знак"), kNone},
        {"62131000*4", Vector("62131000", kTurned, kSignStation, "Железнодорожная станция"), kNone},
        {"62133000*4", Vector("62133000", kTurned, kSignStation, "Остановочный пункт"), kNone},
        {"62315000*0", Line("62315000", 14, kColourOffWhite, 1, "Мост", kColourBlack), kNone},
        {"62315000*4", Vector("62315000", kStretched, kSignBridge, "Мост", kColourBlack), kNone},
        {"62318000*4", Vector("62318000", kStretched, kSignBridge, "Путепровод", kColourDarkGrey), kNone},
        {"62324000*4", Vector("62324000", kTurned, kSignCulvert, "Труба под дорогой"), kNone},
        {"62331000*4", Vector("62331000", kTurned, kSignTunnel, "Тоннель"), kNone},
        {"62350000*0", Line("62350000", kLineCliff, kColourBlack, 1, "Насыпь"), kNone},
        {"62360000*0", Line("62360000", kLineCliff, kColourDarkBrown, 1, "Выемка"), kNone},
        {"62371000*4", Vector("62371000", kUpright, kSignRoadPost, "Дорожное сооружение"), kNone},
        {"63100000*4", Vector("63100000", kUpright, kSignRoadNumber, "Номер железной дороги"), kNone},
        {"63300000*4", Vector("63300000", kUpright, kSignRoadNumber, "Номер автомобильной дороги"), kNone},
        {"63310000*4", Vector("63310000", kUpright, kSignRoadNumber, "Характеристика автомобильной дороги"),
         kNone},
        // Vegetation, green and filled.
        {"71100000*1", Area("71100000", kBrushForest, kColourForest, 3, "Лес"), kNone},
        {"71111110*1", Area("71111110", kBrushSolid, kColourForest, kOutlineDarker, "Лес густой высокий"),
         kNone},
        {"71111210*1", Area("71111210", kBrushSolid, kColourForest, kOutlineDarker, "Лес густой низкий"),
         kNone},
        {"71123000*1", Area("71123000", kBrushSolid, kColourPaleGreen, kOutlineDarker, "Редколесье"), kNone},
        {"71132100*2", Point("71132100", kSignTree, "Отдельные деревья"), kNone},
        {"71221000*1", Area("71221000", kBrushOrchard, kColourDarkGreen, kOutlineDarker, "Плантация"), kNone},
        {"71222000*1", Area("71222000", kBrushVineyard, kColourDarkGreen, kOutlineDarker, "Виноградник"),
         kNone},
        {"71314000*1", Area("71314000", kBrushMeadow, kColourGreen, kOutlineDotted, "Луговая растительность"),
         kNone},
        {"71323000*1", Area("71323000", kBrushSolid, kColourPaleBlue, kOutlineDarker, "Теплица"), kNone},
        {"71630000*1", Area("71630000", kBrushCross, kColourGreen, kOutlineDotted, "Заросли кустарника"),
         kNone},
        {"72252000*1", Area("72252000", kBrushDots, kColourSand, kOutlineDarker, "Галечник, пески"), kNone},
        {"79714000*2", Point("79714000", kSignTree, "Дерево, имеющее значение ориентира"), kNone},
        {"79736000*2", Point("79736000", kSignTree, "Группа деревьев"), kNone},
        {"79744000*2", Point("79744000", kSignTree, "Куст"), kNone},
        {"79820000*0", Line("79820000", kLineDotted, kColourDarkGreen, 1, "Контур растительности"), kNone},
        // Fences.
        {"82300000*0", Line("82300000", kLineDashDot, kColourBlack, 2, "Ограда"), kNone},
        // Captions: their text is their characteristic 9; water names blue, relief brown.
        {"91020000*3", Caption("91020000", "Подпись названия урочища"), kNone},
        {"91022000*3", Caption("91022000", "Подпись названия реки"), "94:401/"},
        {"91050000*3", Caption("91050000", "Подпись названия станции"), kNone},
        {"91060000*3", Caption("91060000", "Подпись названия хребта"), "94:201/"},
        {"91130000*3", Caption("91130000", "Подпись названия части населённого пункта"), kNone},
        {"91150000*3", Caption("91150000", "Подпись названия заповедника"), "94:611/"},
        {"91170000*3", Caption("91170000", "Подпись названия посёлка"), kNone},
        {"91190000*3", Caption("91190000", "Подпись названия города"), kNone},
        // Number captions take codes beginning with 93, which are written from their
        // characteristic 9.
        {"92130000*3", Caption("93130000", "Подпись выхода линии сетки"), kNone},
        {"92170000*3", Caption("93170000", "Подпись отметки высоты"), kNone},
        {"92172000*3", Caption("93172000", "Подпись отметки уреза воды"), "94:401/"},
        {"92173000*3", Caption("93173000", "Подпись горизонтали"), "94:201/"},
        {"93020000*3", Caption("93020000", "Пояснительная подпись"), kNone},
        // Template captions (bridge and ford data) keep their code.
        {"92170000*5", T("92170000", '7', 0, 0, 50, kColourBlack, 0, "Подпись характеристики моста"), kNone},
        {"92172000*5", T("92172000", '7', 0, 0, 50, kColourBlack, 0, "Подпись характеристики брода"), kNone},
    };
    // Returned by reference, so both users below walk the same rows in the same order.
    return rules;
}

// The map set's types come first and the rule types follow in table order. A rule that leads to a
// code and kind the map set already has adds nothing, so the map set's name and style win over
// those in the rule.
std::vector<ObjectType> DemoObjectTypes() {
    std::vector<ObjectType> types = MapObjectTypes();
    // The code alone is not enough to tell types apart: 44200000 is both an area ('3') and a
    // vector sign ('U'), and both must get into the list.
    std::set<std::pair<std::string, char>> known;
    for (const ObjectType& t : types) known.insert({t.code, t.kind});
    // The insert reports whether the pair was new. It also records the pair, so two rules that
    // lead to one type add it once, with the style of the earlier row.
    for (const TopoClass& r : TopoClasses())
        if (known.insert({r.type.code, r.type.kind}).second) types.push_back(r.type);
    return types;
}

// Each BeginSign and EndSign pair makes the next sign, and the numbers in the comments are the
// kSign values. BeginSign takes the sign's box as left, top, right, bottom. Y grows downwards: the
// tower has its feet at 36 and its disc at -36.
std::string DemoSignLibrary() {
    SignLibraryWriter w;
    // Must come before the first BeginSign, because the map set's signs take numbers 1 to 9 and
    // the building has to become 10.
    AddMapSigns(w);
    // 10: building, a black block turned along the house.
    w.BeginSign(-15, -12, 15, 12);
    // The long side, 30 against 24, lies along x, the direction a sign placed with kTurned is
    // turned to.
    w.Poly('P', 1, kColourBlack, kColourBlack, {{-15, -12}, {15, -12}, {15, 12}, {-15, 12}});
    w.EndSign();
    // 11: slope tick, a short stroke from the contour downhill.
    w.BeginSign(0, -3, 30, 3);
    // Starts at the origin and not at the middle of the stroke, because a turned sign is anchored
    // at its first point: the foot stays on the contour and the stroke runs towards the second
    // point.
    w.Line(2, kColourBrown, {0, 0}, {30, 0});
    w.EndSign();
    // 12: water edge mark, a blue dot.
    w.BeginSign(-9, -9, 9, 9);
    // Discs use 'G' with a fill colour, rings use 'E' with fill 0. The radius of 9 sets this dot
    // apart from the depth sounding, which has the same colour and a radius of 6.
    w.Ellipse('G', 1, kColourBlue, kColourBlue, {-9, -9}, {9, 9});
    w.EndSign();
    // 13: waterfall, two blue bars across the stream.
    w.BeginSign(-8, -24, 8, 24);
    // The stream runs along x, so bars of constant x stand across it, 6 to each side of the anchor
    // point.
    w.Line(3, kColourBlue, {-6, -24}, {-6, 24});
    w.Line(3, kColourBlue, {6, -24}, {6, 24});
    w.EndSign();
    // 14: tower or mast, two legs and a disc.
    w.BeginSign(-15, -36, 15, 36);
    // Both legs end at (0, -21), just inside the disc, whose lower edge is at -20, so no gap shows
    // between them.
    w.Line(2, kColourBlack, {-15, 36}, {0, -21});
    w.Line(2, kColourBlack, {15, 36}, {0, -21});
    w.Ellipse('G', 1, kColourBlack, kColourBlack, {-8, -36}, {8, -20});
    w.EndSign();
    // 15: factory chimney, a tapering stack with smoke.
    w.BeginSign(-12, -42, 12, 36);
    // The stack narrows from 16 wide at the foot (y = 36) to 8 wide at the top (y = -24).
    w.Poly('P', 1, kColourBlack, kColourBlack, {{-8, 36}, {8, 36}, {4, -24}, {-4, -24}});
    w.Ellipse('E', 1, kColourDarkGrey, 0, {-2, -42}, {14, -28});
    w.EndSign();
    // 16: fuel station, a ring round a red disc.
    w.BeginSign(-18, -18, 18, 18);
    // The ring has radius 18 and the disc 9, which leaves a clear band between them.
    w.Ellipse('E', 2, kColourBlack, 0, {-18, -18}, {18, 18});
    w.Ellipse('G', 1, kColourRed, kColourRed, {-9, -9}, {9, 9});
    w.EndSign();
    // 17: lighthouse, a yellow disc with rays.
    w.BeginSign(-30, -30, 30, 30);
    // Eight rays from radius 15 to radius 30. The diagonal ones use rounded coordinates: 15 /
    // 1.414 is about 11 and 30 / 1.414 about 21, so all rays look equally long.
    for (const auto& [a, b] : std::vector<std::pair<LibPoint, LibPoint>>{{{0, -15}, {0, -30}},
                                                                         {{15, 0}, {30, 0}},
                                                                         {{0, 15}, {0, 30}},
                                                                         {{-15, 0}, {-30, 0}},
                                                                         {{11, -11}, {21, -21}},
                                                                         {{11, 11}, {21, 21}},
                                                                         {{-11, 11}, {-21, 21}},
                                                                         {{-11, -11}, {-21, -21}}})
        w.Line(1, kColourBlack, a, b);
    // The first colour is the outline and the second the fill: a yellow disc with a black edge.
    // Its radius of 10 stays 5 short of the rays.
    w.Ellipse('G', 1, kColourBlack, kColourYellow, {-10, -10}, {10, 10});
    w.EndSign();
    // 18: industry, a works with a saw-tooth roof.
    w.BeginSign(-24, -12, 24, 18);
    // From (24, -4) the roof slopes down to 6 and jumps straight back to -4 at x = 8 and at x =
    // -8. That makes three teeth, each 16 wide.
    w.Poly('P', 1, kColourBlack, kColourDarkGrey,
           {{-24, 18}, {24, 18}, {24, -4}, {8, 6}, {8, -4}, {-8, 6}, {-8, -4}, {-24, 6}});
    w.EndSign();
    // 19: railway station, a block half black along the track.
    w.BeginSign(-24, -10, 24, 10);
    // The white block goes first and the black half, from x = -24 to 0, over it. In the other
    // order the white fill would hide the black.
    w.Poly('P', 1, kColourBlack, kColourWhite, {{-24, -10}, {24, -10}, {24, 10}, {-24, 10}});
    w.Poly('P', 1, kColourBlack, kColourBlack, {{-24, -10}, {0, -10}, {0, 10}, {-24, 10}});
    w.EndSign();
    // 20: tunnel, two brackets facing each other.
    w.BeginSign(-18, -18, 18, 18);
    // 'L' with fill 0 leaves the shape open, where 'P' is used for the filled ones. The backs
    // stand at x = -18 and 18 and the arms end at -10 and 10, so the middle stays free for the
    // road or railway.
    w.Poly('L', 2, kColourBlack, 0, {{-10, -18}, {-18, -18}, {-18, 18}, {-10, 18}});
    w.Poly('L', 2, kColourBlack, 0, {{10, -18}, {18, -18}, {18, 18}, {10, 18}});
    w.EndSign();
    // 21: road number, a yellow plate.
    w.BeginSign(-24, -12, 24, 12);
    // The plate carries a plain bar, not digits, so one sign serves all road numbers.
    w.Poly('P', 1, kColourBlack, kColourYellow, {{-24, -12}, {24, -12}, {24, 12}, {-24, 12}});
    w.Line(1, kColourBlack, {-14, 0}, {14, 0});
    w.EndSign();
    // 22: road post, a post with a knob.
    w.BeginSign(-6, -24, 6, 18);
    // The post ends at y = -12, exactly where the knob begins.
    w.Line(2, kColourBlack, {0, 18}, {0, -12});
    w.Ellipse('G', 1, kColourBlack, kColourBlack, {-6, -24}, {6, -12});
    w.EndSign();
    // 23: public building, a violet disc with a white centre.
    w.BeginSign(-15, -15, 15, 15);
    // The smaller white disc must follow the violet one, which would otherwise cover it.
    w.Ellipse('G', 1, kColourViolet, kColourPurple, {-15, -15}, {15, 15});
    w.Ellipse('G', 1, kColourWhite, kColourWhite, {-5, -5}, {5, 5});
    w.EndSign();
    // 24: rock, a dark brown crag.
    w.BeginSign(-12, -14, 12, 12);
    // Three unequal sides over a flat base, with the peak left of the middle at (-4, -14).
    w.Poly('P', 1, kColourDarkBrown, kColourDarkBrown, {{-12, 12}, {-4, -14}, {4, -6}, {12, 12}});
    w.EndSign();
    // 25: benchmark, a circle with a cross.
    w.BeginSign(-15, -15, 15, 15);
    // The cross runs the full diameter, from -15 to 15, so its ends meet the ring.
    w.Ellipse('E', 2, kColourBlack, 0, {-15, -15}, {15, 15});
    w.Line(1, kColourBlack, {-15, 0}, {15, 0});
    w.Line(1, kColourBlack, {0, -15}, {0, 15});
    w.EndSign();
    // 26: depth sounding, a small dark blue dot.
    w.BeginSign(-6, -6, 6, 6);
    w.Ellipse('G', 1, kColourBlue, kColourBlue, {-6, -6}, {6, 6});
    w.EndSign();
    // 27: current, a blue arrow along the flow.
    w.BeginSign(0, -8, 36, 8);
    // The tail is at the origin and the tip at (36, 0), with two strokes back to (26, -8) and (26,
    // 8). Placed with kTurned, the arrow points from the object's first point to its second.
    w.Line(2, kColourBlue, {0, 0}, {36, 0});
    w.Line(2, kColourBlue, {36, 0}, {26, -8});
    w.Line(2, kColourBlue, {36, 0}, {26, 8});
    w.EndSign();
    // 28: navigation mark, a blue triangle on a stem.
    w.BeginSign(-12, -18, 12, 18);
    // The point of the triangle is at the top (y = -18); the stem goes on from the middle of its
    // base at y = 6 down to 18.
    w.Poly('P', 1, kColourBlue, kColourBlue, {{0, -18}, {12, 6}, {-12, 6}});
    w.Line(2, kColourBlue, {0, 6}, {0, 18});
    w.EndSign();
    // 29: culvert, dam, groyne or tank, a small ring.
    w.BeginSign(-10, -10, 10, 10);
    // Four rules share this ring. It looks the same at every angle, so it also suits the culvert
    // under a road, which is placed with kTurned.
    w.Ellipse('E', 2, kColourBlack, 0, {-10, -10}, {10, 10});
    w.EndSign();
    // Catches a sign that was left out or added without its name in the enum. It compares only the
    // count: two blocks that changed places would pass, so their order has to be checked against
    // the enum by eye.
    assert(w.SignCount() == kSignCulvert);
    return w.Bytes();
}

// The map set's lines go in first and take numbers up to 19, so that the power line becomes 20.
// The rows of a pattern are all 24 characters long: the full middle row gives the unbroken line,
// and the rows around it form the post.
std::string DemoLineLibrary() {
    LineLibraryWriter w;
    AddMapLines(w);
    // 20: power line, a thin line with a post every 24 pixels.
    [[maybe_unused]] const int power =
        w.Add(2, {"..###...................", ".#####..................", "########################",
                  ".#####..................", "..###..................."});
    // The variable is read only by this check, hence [[maybe_unused]]: a build with NDEBUG drops
    // the assert and would otherwise warn.
    assert(power == kLinePower);
    return w.Bytes();
}

// As with the lines, the map set's fills come first and each Add then takes the next number. Every
// pattern is a tile that repeats in both directions.
std::string DemoBrushLibrary() {
    BrushLibraryWriter w;
    AddMapBrushes(w);
    w.Add({"########"});  // 6 solid
    // The second tree stands six columns right and five rows below the first. When the 12 by 12
    // tile repeats, the trees form staggered rows instead of a square grid.
    w.Add({"............", "..##........", ".####.......", "..##........", "............", "............",
           "........##..", ".......####.", "........##..", "............", "............",
           "............"});  // 7 orchard
    // Two strokes three rows high, shifted by half the 8 by 8 tile both ways, so the columns of
    // vines alternate.
    w.Add({"..#.....", "..#.....", "..#.....", "........", "......#.", "......#.", "......#.",
           "........"});  // 8 vineyard
    // Two tufts in a 16 by 16 tile, the second eight columns right and seven rows down. The larger
    // tile keeps the meadow sparser than the orchard.
    w.Add({"................", "..#.#.#.........", "...###..........", "................", "................",
           "................", "................", "................", "..........#.#.#.", "...........###..",
           "................", "................", "................", "................", "................",
           "................"});                             // 9 meadow
    [[maybe_unused]] const int empty = w.Add({"........"});  // 10 empty, for outlines and inner contours
    // Checking the last number is enough to notice a fill added or dropped anywhere before it, but
    // not two fills that changed places.
    assert(empty == kBrushEmpty);
    return w.Bytes();
}

// Writes one line per rule as key=code*kind. The river gives "31410000*0=31140000*2"; a river
// name, which has a fixed characteristic, gives "91022000*3=91022000*4 94:401/".
std::string TopoObjectCodeTable() {
    std::string out;
    std::set<std::string> keys;
    for (const TopoClass& r : TopoClasses()) {
        // Remembered only for the common keys below; the result of the insert is not used here.
        keys.insert(r.sxfKey);
        // The leading std::string makes the whole chain a string concatenation, in which the kind
        // is appended as a character and not as a number.
        out += std::string(r.sxfKey) + "=" + r.type.code + "*" + r.type.kind;
        // Looks at the first character, so fixedSem must point to a string and may not be null.
        if (*r.fixedSem) out += std::string(" ") + r.fixedSem;
        out += "\n";
    }
    // Common keys of other sheets, to the demo's own classes.
    for (const char* rule :
         {"31120000*1=31120000*3", "31140000*0=31140000*2", "41200000*2=41200000*1", "44100000*2=44100000*1",
          "51300000*2=51300000*1", "61200000*0=61200000*2", "62100000*0=62100000*2", "62311000*4=62311000*U",
          "71200000*2=71200000*1", "72100000*1=72100000*3", "72200000*1=72200000*3", "81100000*0=81100000*2",
          "82100000*0=82100000*2"}) {
        // Only the part before the '=' is the key: "31120000*1=31120000*3" gives "31120000*1".
        const std::string line(rule);
        // A key that the rules name already is left out, so the specific rule stays the only one
        // for it. At present the rules name none of these thirteen keys and all of them are
        // written; the check matters once a rule for one of them is added.
        if (keys.insert(line.substr(0, line.find('='))).second) out += line + "\n";
    }
    return out;
}

// Writes one header line per characteristic: 1 gives "@1=1" and 218 gives "@218=18".
std::string TopoCharacteristicTable() {
    // A header followed directly by the next header keeps the code and every value.
    // Ascending codes: each header comes before the longer codes it begins. The label
    // link (218) becomes the F20S item 18.
    std::string out;
    // The lines come out in the order of this list, so a new code must go in at its place by
    // value: 2 stands before 20 and 214, which begin with it. 18 is not in the list, so only 218
    // leads to item 18.
    for (int code : {1,  2,  3,  4,  5,  7,   9,   10,  11,  12,  15,  16,  17,  19,  20, 28,
                     32, 34, 35, 38, 40, 41,  45,  46,  48,  51,  53,  54,  55,  57,  60, 61,
                     62, 72, 73, 84, 87, 130, 138, 214, 218, 220, 243, 247, 250, 262, 294})
        out += "@" + std::to_string(code) + "=" + std::to_string(code == 218 ? 18 : code) + "\n";
    return out;
}
