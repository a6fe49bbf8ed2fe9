/*
 * Turns the type chosen in the tactical object dialog and a list of entered points into one
 * finished object in a layer of the user map. GetObjInfo stores the choice in objInfo and either
 * arms the window's input or hands out a replacement template; CreateObject reads the same objInfo
 * when the points arrive, so the choice has to come first. Creation goes through layer,
 * characteristics, insertion, shape by oper and typesh, then metric, bounds and signals. The
 * string in semantics survives between calls, which the repeat setting relies on.
 */
#include "tactical/ui/qcreateototreel.h"

#include <QErrorMessage>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>
#include <vector>

#include "editengine/polyline.h"
#include "editing/qqorharobj.h"
#include "mapwindow/mapchild.h"
#include "model/cp1251.h"
#include "model/semantics.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "render/drawmap.h"
#include "tactical/labelfonts.h"
#include "tactical/tacticaltable.h"
#include "tactical/ui/qcreateoto.h"

namespace {

// The kind character of a localisation code.
char KindOfLocal(int local) {
    switch (local) {
        case 1: return '1';
        case 2: return 'U';
        case 3: return '2';
        case 4: return '3';
        case 5: return '4';
        default: return '0';
    }
}

bool IsLibrarySign(int typesh) {
    return typesh == 1 || typesh == 2 || typesh == 9 || typesh == 10 || typesh == 11 || typesh == 12;
}

// The width byte from characteristics 19, 640 and 790, each non-zero result replacing it.
void ApplyWidthCodes(const std::string& sem, TSignStyle& style) {
    // The order is the priority: when 19 and 790 both give a code, the one from 790 stays. If all
    // three give 0, ShadeIndex keeps the value InitObject took from objInfo.width.
    for (auto code : {WidthCodeFrom19, WidthCodeFrom640, WidthCodeFrom790}) {
        const uint8_t c = code(sem, "/");
        if (c != 0) style.ShadeIndex = c;
    }
}

}  // namespace

QCreateOTOTreel::QCreateOTOTreel(TF20Map* map, QCreateOTO* dockDialog, QWidget* parentWindow)
    : QObject(parentWindow), userMap(map), window(parentWindow), dialog(dockDialog) {
    if (userMap == nullptr) return;
    store = userMap->Store;
    if (store == nullptr) return;
    if (store->Count("LIBQOR") == 0) {
        const int r = store->LoadOtoLibs();
        if (r < 0) {
            ShowError(QStringLiteral("Не загружена библиотека УЗ") + QString::fromStdString(TResFStore::KindName(r)));
            return;
        }
    }
    if (store->Count("TABLIBQOR") == 0 && store->LoadOtoTexts() < 0) return;
    prizns = ReadTacticalPrizns(store);
    emit IdentOtoMap();
    if (dialog) {
        dialog->Init(store, userMap);
        dialog->show();
    }
}

QCreateOTOTreel::~QCreateOTOTreel() = default;

QVector<TPrizn> QCreateOTOTreel::ReadTacticalPrizns(const TResFStore* resources) {
    if (resources == nullptr) return {};
    const TResF* text = PriznResource(*resources, true);
    return text ? ReadPriznText(ResourceText(*text)) : QVector<TPrizn>();
}

int QCreateOTOTreel::ColourCode(int paletteColour) {
    switch (paletteColour) {
        case 9: return 311;
        case 12: return 701;
        case 13: return 711;
        default: return 101;
    }
}

TUserPrompter* QCreateOTOTreel::Prompter() const {
    auto* child = qobject_cast<MapChild*>(window);
    return child ? child->prompter : nullptr;
}

void QCreateOTOTreel::ShowError(const QString& text) {
    if (TUserPrompter* ask = Prompter()) {
        ask->Message(TUserPrompter::Icon::Critical, QString(), text);
        return;
    }
    // showMessage returns at once, so the box lives on the heap and deletes itself on closing; the
    // caller goes on while it is still open.
    auto* box = new QErrorMessage(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->showMessage(text);
}

bool QCreateOTOTreel::AskYesNo(const QString& title, const QString& text) {
    if (TUserPrompter* ask = Prompter()) return ask->Ask(title, text);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, window);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No. For the cancel question of CreateObject that means
    // the object is still created.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QCreateOTOTreel::SemRepeat() const { return dialog != nullptr && dialog->IsSemRepeat(); }

int QCreateOTOTreel::RunCharacteristics(char kind, bool newObject, QString* result) {
    QQorHarObj characteristics(FromCp1251(objInfo.code), kind, FromCp1251(objInfo.name),
                               FromCp1251(objInfo.semRequired), FromCp1251(objInfo.semPossible), &prizns, semantics,
                               newObject, nullptr);
    characteristics.SetPrompter(Prompter());
    const int r = characteristics.Run();
    *result = characteristics.semString;
    return r;
}

void QCreateOTOTreel::GetObjReplace(int on) { replaceMode = on; }

void QCreateOTOTreel::GetObjInfo(const TObjInfo* info) {
    if (info == nullptr) return;
    objInfo = *info;
    if (objInfo.num < 0) return;
    if (replaceMode == 0) {
        emit GoPointMap(objInfo.oper, objInfo.typesh, objInfo.num);
        return;
    }

    auto pattern = std::make_unique<TOtoObj>();
    const char kind = KindOfLocal(objInfo.local);
    InitObject(*pattern, kind, QString());
    QString sem;
    bool keep = false;
    if (!SemRepeat()) {
        QString result;
        if (RunCharacteristics(kind, true, &result) == QDialog::Accepted) {
            // keep is true only for an accepted string of three or more characters. A shorter
            // accepted one leaves sem empty, and a rejected one is passed on with keep false.
            keep = result.size() >= 3;
            if (keep) sem = result;
        } else {
            sem = result;
        }
    }
    ApplyWidthCodes(ToCp1251(sem), pattern->Style);
    // The receiver gets a bare pointer without ownership. The previous template is freed only
    // after the signal returns, and the mode drops to 0, so the next choice arms point input
    // unless GetObjReplace is called again.
    emit ObjOTOReplace(pattern.get(), sem, keep);
    replaceTemplate = std::move(pattern);
    replaceMode = 0;
}

void QCreateOTOTreel::InitObject(TOtoObj& obj, char kind, const QString& sem) const {
    obj.Style.Init(uint8_t(objInfo.lib));
    obj.Style.SignNumber = objInfo.num;
    obj.Style.ColourIndex = uint8_t(objInfo.color);
    obj.Style.ShadeIndex = uint8_t(objInfo.width);
    obj.Style.MinDetail = objInfo.detail;
    obj.Style.AuxCode = int16_t(objInfo.typesh & 0xFF);
    obj.Code = objInfo.code;
    obj.FontName = objInfo.name;
    obj.Kind = kind;
    obj.Visible = 1;
    // Last, so that a width from the characteristics overrides the objInfo.width set above.
    ApplyWidthCodes(ToCp1251(sem), obj.Style);
}

TPlane* QCreateOTOTreel::TargetLayer() {
    TPlane* layer = userMap->GetActivePlane();
    if (layer) return layer;
    // The user is told, and the map's first layer of code "1..." takes the sign and
    // stays active (the layers dock marks it). The exchange server's objects go into the
    // window's operational map alone, so no layer of a user map is filled by it.
    ShowError(QStringLiteral("Не указан активный слой!"));
    layer = userMap->FindPlaneByCodeLetter("1");
    if (layer == nullptr) return nullptr;
    layer->SetActive(true);
    if (auto* child = qobject_cast<MapChild*>(window)) emit child->ActiveLayerSet(userMap);
    return layer;
}

// Needs at least one point and leaves exactly four: the entered or derived first two, then the two
// filled in by BuildRectangle. Further entered points are dropped.
bool QCreateOTOTreel::BuildTextBox(TOtoObj& obj, const QString& text, const QString& family, int pointSize,
                                   QVector<QPointF>& points) const {
    QFont font(family);
    font.setPointSize(std::max(1, pointSize));
    const QFontMetrics metrics(font);
    // Scales font pixels to the map: at Scale 100000 the factor is 2.5, so a text 200 pixels wide
    // gives w = 500.
    const double k = userMap->Scale / 40000.0;
    const int w = int(metrics.horizontalAdvance(text) * k);
    const int h = int(metrics.ascent() * k);
    TPnt p0(points[0].x(), points[0].y());
    TPnt p1 = points.size() > 1 ? TPnt(points[1].x(), points[1].y()) : TPnt(p0.X + w, p0.Y);
    TPnt a, b;
    obj.BuildRectangle(p0, h, w, &p1, &a, &b);
    points = {QPointF(p0.X, p0.Y), QPointF(p1.X, p1.Y), QPointF(a.X, a.Y), QPointF(b.X, b.Y)};
    return true;
}

std::string QCreateOTOTreel::TextItems(const TOtoObj& obj, int textType, int paletteColour) const {
    // PenWidth must be set before this call. A PenWidth of 200 gives 200 * 0.25 + 1 - 10 = 41;
    // with text type 7 and palette colour 9 the string is "214:41/9119:7/94:311/".
    const int size = obj.Style.PenWidth;
    return "214:" + std::to_string(int(size * 0.25 + 1.0 - 10.0)) + "/9119:" + std::to_string(textType) + "/94:" +
           std::to_string(ColourCode(paletteColour)) + "/";
}

int QCreateOTOTreel::WriteObject(TOtoObj* obj, const double* xy, int bytes, const std::string& sem) {
    return obj->WriteNew(xy, bytes, sem, int(sem.size()));
}

void QCreateOTOTreel::CreateObject(QVector<QPointF> points) {
    // The signal may re-point userMap, so the null check has to follow it.
    emit IdentOtoMap();
    if (userMap == nullptr || points.isEmpty()) return;
    const int oper = objInfo.oper;
    const int typesh = objInfo.typesh;
    const bool labelOnly = oper == 1 && typesh == 5;
    auto rearm = [&] {
        if (oper != 10) emit GoPointMap(oper, typesh, objInfo.num);
    };

    TPlane* layer = TargetLayer();
    if (layer == nullptr) return;

    const bool newObject = !SemRepeat();
    if (newObject) semantics.clear();
    if (!labelOnly) {
        QString result;
        // The dialog shows the localisation of the chosen type ("площадной" for an area),
        // not a line's for every sign.
        if (RunCharacteristics(KindOfLocal(objInfo.local), newObject, &result) == QDialog::Accepted) {
            if (result.size() >= 3) semantics = result;
        } else if (AskYesNo(QStringLiteral("Создание объекта ОТО"), QStringLiteral("Отменить создание объекта?"))) {
            // Reached only when the user confirms the cancel; answering No goes on with semantics
            // as they stand. Clearing them here means a later repeat starts empty.
            semantics.clear();
            rearm();
            return;
        }
    }

    // Ownership passes to the layer with a successful Insert; only a refused object is deleted
    // here. After that, failing exits go through dropObject, which takes the object out of the
    // layer again.
    auto* obj = new TOtoObj;
    if (layer->Insert(obj, -1) == nullptr) {
        delete obj;
        return;
    }
    auto dropObject = [&] { layer->Remove(layer->IndexOf(obj), true); };

    InitObject(*obj, '2', semantics);
    obj->Code2 = layer->GetCode();
    // A separate copy: the text branches put items into objSem that must not reach semantics, or
    // the repeat setting would carry them to the next object.
    std::string objSem = ToCp1251(semantics);

    if (objInfo.local == 2 && IsLibrarySign(typesh)) {
        if (points.size() > 2) points.resize(2);
        obj->Kind = kKindCondLine;
        obj->Form = 2;
        if (objInfo.scalable && points.size() == 2) {
            // A scalable sign needs a non-zero extent. With frame[0] = 10, frame[2] = 50, a factor
            // of 2 and 4 pixels per unit it is 40 * 2 / 4 = 20; without map parameters it is 0 and
            // the object is removed.
            const double ppu = userMap->Param ? userMap->Param->PixelsPerUnit : 0.0;
            const double extent = std::fabs(ppu) < 1e-12
                                      ? 0.0
                                      : (objInfo.frame[2] - objInfo.frame[0]) * GetNominalScaleFactor(*userMap, -1.0) / ppu;
            if (std::fabs(extent) < 1e-12) {
                dropObject();
                return;
            }
        }
    }
    if (oper == 3 || oper == 8 || oper == 9 || oper == 10) {
        if (typesh == 3 || typesh == 6 || typesh == 7 || typesh == 8) {
            obj->Form = 3;
            obj->Kind = kKindLine;
            if (objInfo.local == 2) {
                obj->Kind = kKindCondLine;
                obj->Form = 2;
            }
        } else if (typesh == 4 && points.size() > 3) {
            obj->Form = 4;
            obj->Kind = kKindArea;
        }
    }
    if (oper == 7) {
        if (points.size() == 2) {
            const QPointF p0 = points[0], p1 = points[1];
            // Two corners become a closed ring: (0,0) and (10,5) give (0,0), (0,5), (10,5),
            // (10,0), (0,0). Any other number of points is taken as entered.
            points = {p0, QPointF(p0.x(), p1.y()), p1, QPointF(p1.x(), p0.y()), p0};
        }
        obj->Form = 7;
        obj->Kind = kKindArea;
    }
    if (oper == 11) {
        obj->Form = 11;
        obj->Kind = kKindArea;
    }
    if (oper == 6) {
        if (points.size() == 2) {
            const QPointF p0 = points[0], p1 = points[1];
            const QPointF centre = p0 + (p1 - p0) * 0.5;
            const double radius = 0.5 * std::max(p1.x() - p0.x(), p1.y() - p0.y());
            double ring[2 * 61];
            // The return value counts doubles, not points, so the loop reads them in pairs; ring
            // has room for 61 points.
            const int doubles = TPnt(centre.x(), centre.y()).MakeCircle(radius, 6, ring);
            points.clear();
            for (int i = 0; i + 1 < doubles; i += 2) points.append(QPointF(ring[i], ring[i + 1]));
        }
        obj->Form = 6;
    }
    if (oper == 3 && typesh == 5) {
        // The caption text is characteristic 9, with the prefix and closing slash cut off:
        // "9:ABC/" becomes "ABC". Without that item there is no caption to build and the object is
        // removed.
        const std::string item = GetSemItem(objSem, "9:");
        if (item.empty()) {
            dropObject();
            return;
        }
        std::string text = item.substr(2);
        if (!text.empty() && text.back() == '/') text.pop_back();
        const int textType = obj->Style.SignNumber & 0xFF;
        QString family = QStringLiteral("Arial");
        double height = 72;
        GetFontOfType(textType, obj->Style, family, height);
        obj->Style.FontCode = uint8_t(textType);
        obj->Form = 5;
        obj->Style.ColourIndex = uint8_t(objInfo.color);
        obj->FontName = ToCp1251(family);
        obj->Style.MinDetail = 0;
        obj->Style.StyleFlags = 12;
        // The caption runs horizontally from the first point.
        if (points.size() > 1) points[1].setY(points[0].y());
        BuildTextBox(*obj, FromCp1251(text), family, int(height * 40), points);
        objSem += TextItems(*obj, textType, objInfo.color);
        obj->Kind = kKindText;
    }
    if (labelOnly) {
        obj->Code = "91000000";
        obj->Kind = kKindText;
        obj->Style.LibraryKind = 14;
        // The division is truncated before the multiplication: a textHeight of 20 gives 5.55, cut
        // to 5, so 200. The same value serves as the point size of the box and as the input of
        // TextItems.
        obj->Style.PenWidth = int16_t(int(objInfo.textHeight / 3.6) * 40);
        obj->Form = 2;
        obj->Style.ColourIndex = uint8_t(objInfo.textColor);
        obj->Style.AuxCode = objInfo.italic;
        obj->Style.SignNumber = objInfo.weight;
        obj->FontName = objInfo.family;
        obj->Style.MinDetail = 0;
        obj->Style.StyleFlags = 12;
        obj->Style.FontCode = 7;
        if (objInfo.box > 0) obj->Style.CaptionBox = 1;
        BuildTextBox(*obj, FromCp1251(objInfo.text), FromCp1251(objInfo.family), obj->Style.PenWidth, points);
        // Assigned, not appended: characteristics kept from an earlier sign must not end up in a
        // label.
        objSem = TextItems(*obj, 7, objInfo.textColor);
        obj->BuildTextSem(objInfo.text, nullptr, &objSem);
    }

    std::vector<double> xy;
    xy.reserve(size_t(points.size()) * 2);
    for (const QPointF& p : points) {
        xy.push_back(p.x());
        xy.push_back(p.y());
    }
    // Counted only now because the branches above change the number of points. A point is two
    // doubles, 16 bytes, so a closed rectangle of 5 points has a MetricLength of 80.
    const int count = int(points.size());
    obj->MetricLength = uint32_t(16 * count);
    SetObjBoundsFromPoints(xy.data(), count, obj);
    if (WriteObject(obj, xy.data(), 16 * count, objSem) < 1) {
        // An object that is not stored is neither kept nor announced.
        ShowError(QStringLiteral("Не записан объект!"));
        dropObject();
        rearm();
        return;
    }
    // Done only after the object is stored; layer and map are then widened by the recalculated
    // bounds, and the signals go out last, so receivers see a finished object.
    obj->RecalcBounds();
    layer->ExtendBounds(obj->Bounds, true);
    userMap->ExtendBounds(obj->Bounds, true);
    if (layer->MaxMetric < int32_t(obj->MetricLength)) layer->MaxMetric = int32_t(obj->MetricLength);
    emit CreateObjectNetwork(obj);
    emit GoMapOTORefresh(userMap);
    rearm();
}
