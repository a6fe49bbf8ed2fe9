#include "render/drawmap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "render/drawobject.h"

namespace {

thread_local TDrawObserver* g_drawObserver = nullptr;

uint8_t RatioByte(double ratio) {
    if (!(ratio > 0.0)) return 0;
    return uint8_t(std::min(ratio, 255.0));
}

// Objects of a plane for one pass: visible, not deleted, of the pass's order, in view
// and not more detailed than the plane's level. Only bytes and bounds are looked at.
template <typename Draw>
void ForEachDrawable(const TPlane& plane, const TMap& map, Draw draw) {
    const uint8_t detail = plane.Style.DetailLevel();
    for (int order = 3; order >= 0; --order) {
        for (const auto& child : *plane.Children) {
            TObj* node = child.get();
            if (!node || node->Visible != 1 || node->Deleted != 0 || node->Order != order) continue;
            TVObj* object = dynamic_cast<TVObj*>(node);
            if (!object || object->Style.MinDetail > detail) continue;
            if (!map.IsInView(object)) continue;
            draw(object);
            if (g_drawObserver) g_drawObserver->ObjectDrawn(object);
        }
    }
}

// The size of a map's texts, in pixels per unit of a text style's pen width: from the
// nominal scale, or (a user map in the fixed sign size mode) from the display scale.
double TextSizeOf(const TMap& map, bool fixedSignSize, double sizeFactor) {
    const TParamMap& param = *map.Param;
    if (fixedSignSize)
        return param.CurrentScale * param.PixelsPerUnit * 100.0 / 40000.0 * sizeFactor;
    return map.Scale * param.PixelsPerUnit / 40000.0;
}

QString LogFolder(const TMap& map) {
    std::string path = map.FileName;
    if (const TReg* reg = dynamic_cast<const TReg*>(map.Parent)) path = reg->FileName;
    return QFileInfo(QString::fromLocal8Bit(path.c_str())).absolutePath();
}

void AppendLog(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&f);
    for (const QString& line : lines) out << line << "\n";
}

}  // namespace

TScopedDrawObserver::TScopedDrawObserver(TDrawObserver* observer) : previous_(g_drawObserver) {
    g_drawObserver = observer;
}

TScopedDrawObserver::~TScopedDrawObserver() { g_drawObserver = previous_; }

double GetSignSizeFactor(const TMap& map, double factor) {
    if (!map.Param || map.Param->CurrentScale < 1e-12) return 1.0;
    const double v = std::trunc(map.Param->CurrentScale * factor);
    if (v < 100) return 3.0;
    if (v < 250) return 1.65;
    if (v < 500) return 1.4;
    if (v < 2000) return 1.0;
    if (v < 5000) return 0.6;
    return 0.3;
}

double GetNominalScaleFactor(const TMap& map, double base) {
    if (!map.Param || map.Param->CurrentScale < 1e-12) return 1.0;
    double nominal = map.Scale;
    if (const TReg* reg = dynamic_cast<const TReg*>(map.Parent))
        nominal = reg->Param.NominalScale;
    else if (map.Parent && map.Parent->Type == kObjVectorMap)
        nominal = static_cast<const TMap*>(map.Parent)->Scale;
    const double display = std::trunc(std::min(map.Param->CurrentScale, 2e7)) * 100.0;
    if (base <= -1.0) base = 1.25;
    if (std::fabs(nominal - display) <= 1e-12) return base;
    if (display == 0.0) return base;
    return base * nominal / display;
}

bool DrawMap(QPainter* painter, TObj* node, DrawFlags flags, TDrawProgress* progress, double sizeFactor) {
    if (!painter || !node || node->Visible != 1) return false;
    switch (node->Type) {
    case kObjVectorMap:
        if (TMap* map = dynamic_cast<TMap*>(node)) return DrawVectorMap(painter, map, flags, progress, false, sizeFactor);
        return false;
    case kObjUserMap:
        if (TMap* map = dynamic_cast<TMap*>(node)) return DrawUserMap(painter, map, flags, false, sizeFactor);
        return false;
    case kObjRegion: {
        TReg* reg = dynamic_cast<TReg*>(node);
        if (!reg) return false;
        for (const auto& sheet : *reg->Children)
            if (sheet && reg->IsInView(sheet.get())) DrawMap(painter, sheet.get(), flags, progress, sizeFactor);
        return false;
    }
    default: return false;
    }
}

bool DrawVectorMap(QPainter* painter, TMap* map, DrawFlags flags, TDrawProgress* progress, bool timeLog,
                   double sizeFactor) {
    if (!painter || !map || !map->Param) return false;
    const TMapStyle style = map->Style ? *map->Style : TMapStyle();
    const int detail = map->Param->GetDetailLevel();
    const TRectD& s = map->Param->ScreenRect;
    painter->setClipRect(QRectF(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::fabs(s.x2 - s.x1), std::fabs(s.y2 - s.y1)));

    QElapsedTimer timer;
    QString logPath;
    if (timeLog) {
        logPath = QDir(LogFolder(*map)).filePath(QStringLiteral("report_load.txt"));
        QFile probe(logPath);
        if (probe.open(QIODevice::Append | QIODevice::Text))
            timer.start();
        else
            timeLog = false;
    }
    if (progress) {
        progress->SetRange(0, map->Size());
        progress->SetValue(1);
    }
    bool drawn = false;
    for (const auto& child : *map->Children) {
        TPlane* plane = dynamic_cast<TPlane*>(child.get());
        if (plane && plane->Visible == 1) {
            plane->Style.Opacity() = style.Opacity();
            plane->Style.DetailLevel() = uint8_t(detail);
            DrawPlane(painter, plane, flags, sizeFactor);
            drawn = true;
        }
        if (progress) progress->SetValue(progress->Value() + 1);
    }
    if (timeLog)
        AppendLog(logPath, {QString(40, QLatin1Char('*')),
                            QStringLiteral("Карта ") + FromCp1251(map->GetName()),
                            QStringLiteral("Время рисования ") + QString::number(timer.elapsed()), QStringLiteral("  ")});
    return drawn;
}

bool DrawUserMap(QPainter* painter, TMap* map, DrawFlags flags, bool timeLog, double sizeFactor) {
    if (!painter || !map) return false;
    if (const TOtoMap* user = dynamic_cast<const TOtoMap*>(map); user && user->Attr1 == 0) return false;
    const TMapStyle style = map->Style ? *map->Style : TMapStyle();
    const int detail = map->GetDetailLevel();
    QElapsedTimer timer;
    if (timeLog) timer.start();
    bool result = false;
    for (const auto& child : *map->Children) {
        TPlane* plane = dynamic_cast<TPlane*>(child.get());
        if (!plane) continue;
        plane->Style.Opacity() = style.Opacity();
        plane->Style.DetailLevel() = uint8_t(detail);
        if (plane->Visible == 1) result = DrawUserPlane(painter, plane, flags, sizeFactor);
    }
    if (timeLog) {
        QFile f(QStringLiteral("Report_.txt"));
        if (!f.open(QIODevice::Append | QIODevice::Text)) return false;
        QTextStream out(&f);
        out << QString(40, QLatin1Char('*')) << "\n"
            << QStringLiteral("Время рисования ") << timer.elapsed() << "\n"
            << "  \n";
    }
    return result;
}

bool DrawPlane(QPainter* painter, TPlane* plane, DrawFlags flags, double sizeFactor) {
    if (!painter || !plane) return false;
    TMap* map = plane->OwnerMap();
    if (!map || !map->Param) return false;
    const TParamMap& param = *map->Param;
    const double signFactor = std::max(0.3, GetSignSizeFactor(*map, sizeFactor));
    const double textSize = TextSizeOf(*map, false, sizeFactor);
    const double scaleRatio = map->Scale == 0 ? 1.0 : param.CurrentScale * 100.0 / map->Scale;
    flags |= plane->Style.PlaneFlags();
    const bool antialias = (plane->Style.PlaneFlags() & kDrawAntialias) != 0;
    if (antialias) painter->setRenderHint(QPainter::Antialiasing, true);

    // The plane's largest metric gives the first size; an object larger than that (an
    // edit may have grown it) grows the buffer as it is read.
    int maxMetric = plane->MaxMetric;
    if (maxMetric <= 0 && plane->Size() > 0) maxMetric = map->GetMaxMetricSize();
    TPointBuffer buffer;
    buffer.Reserve(std::max(0, maxMetric) / 16 + 4);

    const uint8_t ratioByte = RatioByte(scaleRatio);
    ForEachDrawable(*plane, *map, [&](TVObj* object) {
        if (IsTextKind(object->Kind)) {
            DrawTextObject(painter, object, flags, textSize);
        } else {
            object->Style.ScaleRatio = ratioByte;
            DrawVObjectInPlane(painter, object, flags, buffer, signFactor, scaleRatio, sizeFactor);
        }
    });
    if (antialias) painter->setRenderHint(QPainter::Antialiasing, false);
    return true;
}

bool DrawUserPlane(QPainter* painter, TPlane* plane, DrawFlags flags, double sizeFactor) {
    if (!painter || !plane) return false;
    TMap* map = plane->OwnerMap();
    if (!map || !map->Param) return false;
    const TParamMap& param = *map->Param;
    const bool fixed = HasFixedSignSize(flags);
    const double signFactor =
        fixed ? 1.25 : (sizeFactor != 0.0 ? GetNominalScaleFactor(*map, -1) / sizeFactor : GetNominalScaleFactor(*map, -1));
    const double textSize = TextSizeOf(*map, fixed, sizeFactor);
    flags |= plane->Style.PlaneFlags();
    const bool antialias = (plane->Style.PlaneFlags() & kDrawAntialias) != 0;
    if (antialias) painter->setRenderHint(QPainter::Antialiasing, true);
    bool result = false;
    ForEachDrawable(*plane, *map, [&](TVObj* object) {
        if (IsTextKind(object->Kind))
            result = DrawTextObject(painter, object, flags, textSize);
        else
            result = DrawOtoObject(painter, object, flags, 0.0, 0.0, signFactor, sizeFactor);
    });
    if (antialias) painter->setRenderHint(QPainter::Antialiasing, false);
    return result;
}

bool DrawObjectList(QPainter* painter, const std::vector<TObj*>& objects, DrawFlags flags, double shiftX,
                    double shiftY) {
    if (!painter || objects.empty() || !objects.front()) return false;
    const TObj* planeNode = objects.front()->Parent;
    if (!planeNode) return false;
    const TMap* map = dynamic_cast<const TMap*>(planeNode->Parent);
    if (!map || !map->Param) return false;
    double signFactor;
    if (map->Type == kObjUserMap)
        signFactor = HasFixedSignSize(flags) ? 1.25 : GetNominalScaleFactor(*map, -1);
    else
        signFactor = GetSignSizeFactor(*map, 1.0);
    const double textSize = map->Scale * map->Param->PixelsPerUnit / 40000.0;
    for (TObj* object : objects)
        if (object) DrawObject(painter, object, flags, signFactor, textSize, shiftX, shiftY);
    return true;
}

bool DrawObject(QPainter* painter, TObj* object, DrawFlags flags, double signFactor, double textSize, double shiftX,
                double shiftY) {
    TVObj* v = dynamic_cast<TVObj*>(object);
    if (!painter || !v) return false;
    if (object->Type == kObjVector) {
        if (IsTextKind(v->Kind)) return DrawTextObject(painter, v, flags, textSize);
        return DrawVObject(painter, v, flags, signFactor, 1.0, 0.0, 0.0, 1.0);
    }
    if (object->Type == kObjOto) {
        if (IsTextKind(v->Kind)) return DrawTextObject(painter, v, flags, textSize);
        return DrawOtoObject(painter, v, flags, shiftX, shiftY, signFactor, 1.0);
    }
    return false;
}

int TextObjectHit(const TVObj& object, QPointF point, DrawFlags flags, double sizeFactor, const QPaintDevice* device,
                  double margin) {
    if (!IsTextKind(object.Kind)) return -1;
    const TPlane* plane = object.OwnerPlane();
    const TMap* map = plane ? plane->OwnerMap() : nullptr;
    if (!map || !map->Param) return -1;
    // As the plane painters take it: the text size from the caller's flags, then the
    // plane's flags, and only what their walk hands to the painters.
    const double textSize = TextSizeOf(*map, map->Type == kObjUserMap && HasFixedSignSize(flags), sizeFactor);
    flags |= plane->Style.PlaneFlags();
    if (object.Visible != 1 || object.Deleted != 0 || object.Style.MinDetail > plane->Style.DetailLevel() ||
        !map->IsInView(&object))
        return -1;
    const double size = object.Style.PenWidth * textSize;
    if (!(size >= 2.0)) return -1;
    // No text the caption's semantics can hold, written from its metric, reaches further
    // than this from it: a click beyond is not looked at closer (no metric or semantics is
    // read), so that a click costs little however many captions the view holds.
    const double letters = double(std::max<size_t>(object.SemLength, object.SemText.size())) + 2.0;
    const double reach = 3.0 * (size + 2.0) * letters + margin;
    const TScreenMapping screen(*map->Param);
    const QRectF extent = QRectF(screen.Map(object.Bounds.x1, object.Bounds.y2), screen.Map(object.Bounds.x2, object.Bounds.y1))
                              .normalized()
                              .adjusted(-reach, -reach, reach, reach);
    if (!extent.contains(point)) return 0;
    TTextPlan plan;
    if (!PlanTextObject(object, flags, textSize, device, plan) || plan.caption.runs.empty()) return -1;
    return CaptionCovers(plan.caption, device, point, margin) ? 1 : 0;
}
