// Intersection points: a point sign with its height and zoned rectangular coordinates
// in the plane "Геоданные", and the caption that shows them beside it.

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <cmath>
#include <cstdio>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"
#include "render/renderfonts.h"

namespace {

// Places a point sign where the user clicked, stores its coordinates and height as semantics
// items, and adds a caption object that shows them. AddCrossPoint drives the work: it converts the
// click to map coordinates, lets FillCrossPointSem build the items, writes the point, and has
// CreateCaption write the text beside it. The point must exist before the caption, which needs its
// number and position, and the caption's number is then written back into the point. Item 18
// therefore links the two in both directions. A failure along the way removes the objects already
// placed.
constexpr const char* kCrossPlaneCode = "10000000";
constexpr const char* kCrossCode = "393050061";
constexpr const char* kCaptionCode = "92000000";
constexpr const char* kCaptionFont = "Arial Narrow";

// Rounds to the given number of decimals: 152.368 with 2 gives "152.37", and with 0 the text has
// no decimal point.
std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Width of the text and ascent of the caption font, in pixels. The metrics need the
// GUI application; without one (a tool run without a window) the box is estimated from
// the point size so that the caption still gets a usable extent.
void MeasureCaption(const std::string& text, int pointSize, double& width, double& ascent) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        ascent = pointSize;
        // The text is in a single-byte code page, so its size is its number of characters. Twenty
        // characters at size 18 give a width of 180.
        width = text.size() * pointSize * 0.5;
        return;
    }
    const QFontMetrics metrics(MapFont(QString::fromLatin1(kCaptionFont), 50, false, pointSize));
    width = metrics.horizontalAdvance(FromCp1251(text));
    ascent = metrics.ascent();
}

}  // namespace

// An existing item 4 is kept, and a null height adds none. Item 117 holds both coordinates rounded
// to whole units with one blank between them, which CrossPointCaptionText relies on to split them.
void AddCrossPointItems(std::string& text, double X, double Y, const double* height) {
    if (height != nullptr && FindSemItem(text, "4", nullptr) == -1) AddSemValue(text, "4", Fixed(*height, 2));
    AddSemValue(text, "117", Fixed(X, 0) + " " + Fixed(Y, 0));
    AddSemValue(text, "120", "4");
}

std::string CrossPointCaptionText(const std::string& ownerText) {
    if (FindSemItem(ownerText, "117", nullptr) == -1) return std::string();
    std::string xy, h;
    GetSemValue(ownerText, "117:", &xy);
    const size_t blank = xy.find(' ');
    const std::string x = xy.substr(0, blank);
    // The blank stays at the front of y. With item 117 as "6184321 7413503" and item 4 as
    // "152.97", the caption reads ">6184321< 7413503=152".
    const std::string y = blank == std::string::npos ? std::string() : xy.substr(blank);
    if (FindSemItem(ownerText, "4", nullptr) != -1) {
        GetSemValue(ownerText, "4:", &h);
        const size_t dot = h.find('.');
        // The fraction is cut off, not rounded. A value that begins with the dot is left whole, as
        // cutting it would leave nothing.
        if (dot != std::string::npos && dot > 0) h.erase(dot);
    }
    return ">" + x + "<" + y + "=" + h;
}

// Converts the point from the map frame to geographic coordinates and from there to zoned
// rectangular ones. Either conversion can fail, and text is still unchanged then, because the
// items are added only at the end.
int TMapEditor::FillCrossPointSem(TMap* map, QVector<TMtr*> matrices, TPnt point, std::string& text) {
    if (map == nullptr || map->Param == nullptr) return kErrNoOrientation;
    const TParamMap& p = *map->Param;
    double B = 0, L = 0, X = 0, Y = 0;
    if (MapFrameToGeo(point.X, point.Y, p.AxialMeridian, p.Projection, p.Ellipsoid, map->Frame.X0, map->Frame.Y0,
                      map->Frame.Sin, map->Frame.Cos, B, L) < 0)
        return kErrNoOrientation;
    if (GeoToGaussZoned(B, L, X, Y, p.Ellipsoid, p.Projection) < 0) return kErrNoOrientation;

    double height = 0;
    bool found = false;
    if (FindSemItem(text, "4", nullptr) == -1) {
        // The order of the matrices matters: the first one that covers the point and has a real
        // value there supplies the height, and later ones are not asked.
        for (const TMtr* m : matrices) {
            if (m == nullptr || !m->ContainsGeo(B, L)) continue;
            const double h = m->HeightAtGeo(B, L);
            if (h == m->NoDataValue) continue;
            height = h;
            found = true;
            break;
        }
    }
    AddCrossPointItems(text, X, Y, found ? &height : nullptr);
    return 1;
}

// The caller must already have written the owner, since its number and first point are used here.
// The caption's semantics start as a copy of ownerText, so the owner's items are repeated in it.
int TMapEditor::CreateCaption(TVObj* owner, std::string ownerText, int& captionNumber) {
    if (const int refused = RefuseReadOnly(owner ? MapOfPlane(owner->OwnerPlane()) : nullptr)) return refused;
    TPlane* plane = owner ? owner->OwnerPlane() : nullptr;
    if (plane == nullptr) return kErrNoIdentPlane;
    auto* caption = new TVObj;
    if (plane->Insert(caption, -1) == nullptr) {
        delete caption;
        return kErrNoIdentPlane;
    }
    captionNumber = caption->Number;
    caption->Code2 = plane->GetCode();
    caption->Code = std::string(kCaptionCode);
    caption->Kind = kKindText;

    std::string text = ownerText;
    AddSemValue(text, "214", "1.8");
    AddSemValue(text, "94", "801");
    AddSemValue(text, "134", "18");
    const std::string shown = CrossPointCaptionText(ownerText);
    if (FindSemItem(ownerText, "117", nullptr) != -1) AddSemValue(text, "179", shown);
    // Here item 18 names the owner. In the owner's own text the same item names the caption.
    text += "18:" + std::to_string(owner->Number) + "/";
    text = StoredText(text);

    caption->Style.SignNumber = 50;
    caption->Style.AuxCode = 0;
    caption->Style.ColourIndex = 5;
    caption->Style.MinDetail = 0;
    caption->Style.StyleFlags = 12;
    caption->Style.PenWidth = static_cast<int16_t>(CaptionTextSize());
    caption->FontName = std::string(kCaptionFont);

    double width = 0, ascent = 0;
    MeasureCaption(shown, caption->Style.PenWidth, width, ascent);
    const TMap* map = MapOfPlane(plane);
    // The map's own scale comes first, then the nominal scale from its parameters, and 0 when
    // neither is there. A zero only removes the horizontal offset from the point.
    const int scale = map ? (map->Scale != 0 ? map->Scale : (map->Param ? map->Param->NominalScale : 0)) : 0;
    const TPnt first = owner->GetFirstPnt();
    const double x0 = first.X + 3 * scale / 1000;
    const double y0 = first.Y - 1.65 * ascent;
    // The box is three ascents high and starts 1.65 ascents below the point's Y. With an ascent of
    // 20 it runs from Y - 33 to Y + 27.
    const std::vector<double> box = {x0, y0, x0 + width, y0, x0 + width, y0 + 3 * ascent, x0, y0 + 3 * ascent};
    SetObjBoundsFromPoints(box.data(), int(box.size()), caption);
    // Four corners of two doubles each make the 64 bytes.
    const int r = caption->WriteNew(box.data(), 64, text, int(text.size()));
    if (r < 0) {
        RemoveCopy(caption);
        captionNumber = 0;
        return r;
    }
    caption->ExtendBounds(TRectD(), false);
    return 1;
}

// Returns 1 when the point and its caption are in place. A missing map or missing parameters, a
// click that cannot be converted, or one outside the map's bounds gives 0, and other failures give
// an error code.
int TMapEditor::AddCrossPoint(TMap* map, QPointF scenePoint, QVector<TMtr*> matrices) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    if (map == nullptr || map->Param == nullptr) return 0;
    TPlane* plane = map->FindPlaneByCode(kCrossPlaneCode);
    if (plane == nullptr) {
        plane = map->GetOrAddPlane(kCrossPlaneCode, Cp1251("Геоданные"), true);
        if (plane == nullptr) return kErrNoIdentPlane;
    }
    double x = 0, y = 0;
    if (TViewTransform(*map->Param).ScreenToMap(scenePoint.x(), scenePoint.y(), &x, &y) < 0) return 0;
    if (map->Bounds.ContainsPoint(x, y) == 0) return 0;

    // The items are worked out first: a map whose parameters convert nothing gets no
    // point without coordinates.
    std::string text = "/";
    if (const int r = FillCrossPointSem(map, matrices, TPnt(x, y), text); r < 0) return r;

    RecordsScope files(map);
    auto* point = new TVObj;
    if (plane->Insert(point, -1) == nullptr) {
        delete point;
        return kErrNoIdentPlane;
    }
    const double xy[2] = {x, y};
    SetObjBoundsFromPoints(xy, 2, point);
    point->Style.ColourIndex = 5;
    point->Code = std::string(kCrossCode);
    point->Kind = kKindPoint;
    point->Code2 = plane->GetCode();
    point->Style.SignNumber = 225;
    point->Style.LibraryKind = 11;
    // DeleteObjs looks for linked objects only when this status is not '0', so it is what lets the
    // caption go together with its point.
    point->LinkStatus = '1';
    // The semantics are left empty for now, because the item that names the caption cannot be
    // written until the caption has a number.
    int r = point->WriteNew(xy, 16, std::string(), 0);
    if (r < 0) {
        RemoveCopy(point);
        return r;
    }

    int captionNumber = 0;
    r = CreateCaption(point, text, captionNumber);
    if (r < 0) {
        Withdraw(point);
        return r;
    }
    AddSemValue(text, "18", std::to_string(captionNumber));
    std::string stored = StoredText(text);
    // The second write gives the point its full items, now including item 18 with the caption's
    // number.
    r = point->WriteSem(stored, int(stored.size()));
    if (r < 0) {
        // A point that does not name its caption cannot take it along: neither stays.
        if (TVObj* caption = map->FindObjectByNumber(captionNumber)) Withdraw(caption);
        Withdraw(point);
        return r;
    }
    point->ExtendBounds(TRectD(), false);
    plane->ExtendBounds(point->Bounds, true);
    // The caption's box lies beside the point: the plane takes it in too, so that a
    // view or search by the plane's bounds finds it.
    if (TVObj* caption = map->FindObjectByNumber(captionNumber)) plane->ExtendBounds(caption->Bounds, true);
    map->RecalcBounds();
    return 1;
}
