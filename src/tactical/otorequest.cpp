/*
 * Turns the choices of an object request into stored codes and fields, without keeping any state
 * between calls. One constant table links method texts to codes and serves the item list, the
 * index lookup and the refusal text alike. The refusal words the case in which the rule check
 * answers false. The label filler expects a colour index and a weight already on the stored scale,
 * which the two converters above it produce.
 */
#include "tactical/otorequest.h"

#include <cstdlib>
#include <iterator>

#include "model/cp1251.h"
#include "model/tobjinfo.h"
#include "model/tresf.h"
#include "render/signlibrary.h"

namespace {

// The position of an entry in kSposob is the index that SposobCode takes, so SposobItems and
// SposobCode stay in step only while both read this one table.
struct Sposob {
    const char* item;
    int code;
};
constexpr Sposob kSposob[] = {
    {"Полилиния", 3}, {"Сглаж.сплайн", 8}, {"Круг", 6},          {"Квадрат", 7},
    {"С клавиатуры", 9}, {"Из файла", 10}, {"Прямоугольник", 11},
};

}  // namespace

QStringList SposobItems() {
    QStringList items;
    for (const Sposob& s : kSposob) items.append(QString::fromUtf8(s.item));
    return items;
}

int SposobCode(int index) {
    if (index < 0 || index >= int(std::size(kSposob))) return 0;
    return kSposob[index].code;
}

bool SignInputHasRule(int oper, int typesh) {
    if (typesh == 5 || typesh == 6 || typesh == 7 || typesh == 8) return true;
    switch (oper) {
        case 1:  // one point
        case 4:  // points of an area
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11: return true;
        // Shapes 5 to 8 have already been accepted above, which is why the polyline ranges leave
        // them out.
        case 3: return (typesh >= 1 && typesh <= 4) || (typesh >= 9 && typesh <= 12);
        default: return false;
    }
}

QString SignInputRefusal(const QString& name, const QString& code, int oper, int typesh) {
    // A method code that is not in the table is shown as its number.
    QString method = QString::number(oper);
    for (const Sposob& s : kSposob)
        if (s.code == oper) method = QString::fromUtf8(s.item);
    QString sign = QStringLiteral("Знак");
    if (!name.trimmed().isEmpty()) sign += QStringLiteral(" «%1»").arg(name.trimmed());
    if (!code.isEmpty()) sign += QStringLiteral(" (%1)").arg(code);
    return QStringLiteral("%1 не может быть нанесен способом «%2»: тип знака %3 в таблице объектов "
                          "обстановки не задает ввода точек (нужен тип от 1 до 12). Выберите другой "
                          "способ нанесения или исправьте тип знака в классификаторе.")
        .arg(sign, method)
        .arg(typesh);
}

QStringList LabelPlacementItems() {
    return {QStringLiteral("Нет подписи"), QStringLiteral("Произвольно"), QStringLiteral("Справа"),
            QStringLiteral("Снизу")};
}

int LabelColorFromRgb(const QColor& colour, int previous) {
    const int r = colour.red();
    const int b = colour.blue();
    // The four conditions exclude one another, so at most one assigns. Red 0 with blue 100 matches
    // none and keeps the previous index, while pure green has neither red nor blue and gives 0.
    int result = previous;
    if (b > 0 && r > 0) result = 13;
    if (b >= 128 && r == 0) result = 9;
    if (b == 0 && r >= 128) result = 12;
    if (b == 0 && r == 0) result = 0;
    return result;
}

int LegacyWeight(int qtWeight) {
    // Qt 6 weights against the scale of Qt 4, whose values the styles keep.
    struct Pair {
        int qt, legacy;
    };
    static constexpr Pair kPairs[] = {{100, 0},  {200, 12}, {300, 25}, {400, 50}, {500, 57},
                                      {600, 63}, {700, 75}, {800, 81}, {900, 87}};
    if (qtWeight <= 0) return 0;
    const Pair* best = &kPairs[0];
    // The strict comparison keeps the lighter entry on a tie: 450 is 50 away from both 400 and 500
    // and gives 50, not 57.
    for (const Pair& p : kPairs)
        if (std::abs(p.qt - qtWeight) < std::abs(best->qt - qtWeight)) best = &p;
    return best->legacy;
}

void SetLabelFields(TObjInfo& info, const TLabelFont& font, int heightFactor, int labelColor, const QString& text) {
    info.family = ToCp1251(font.family);
    info.italic = font.italic ? 1 : 0;
    // The point size loses its fraction before the multiplication: 10.9 points with factor 3 give
    // 30, not 32.
    info.textHeight = int16_t(heightFactor * int(font.pointSize));
    info.textColor = int16_t(labelColor);
    info.text = ToCp1251(text);
    info.weight = uint8_t(font.weight == 0 ? 50 : font.weight);
}

bool SignFrameFromLibrary(const TResF* library, int number, int16_t frame[4]) {
    if (library == nullptr || library->Data == nullptr) return false;
    TSignLibrary signs(library->Data, library->Size);
    if (!signs.IsValid() || number < 1 || number > signs.SignCount()) return false;
    TSignRecord rec;
    if (signs.GetSign(number, rec) != 1) return false;
    // The frame is written only after all checks have passed. Division truncates toward zero
    // before the sign is turned, so a Y1 of 13 gives -2 and one of -13 gives 2.
    frame[0] = int16_t(rec.X1 / 6);
    frame[1] = int16_t(-(rec.Y1 / 6));
    frame[2] = int16_t(rec.X2 / 6);
    frame[3] = int16_t(-(rec.Y2 / 6));
    return true;
}
