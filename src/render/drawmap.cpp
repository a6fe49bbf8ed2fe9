#include "render/drawmap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineF>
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
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "render/drawobject.h"
#include "render/signlibrary.h"

namespace {

thread_local TDrawObserver* g_drawObserver = nullptr;

uint8_t RatioByte(double ratio) {
    if (!(ratio > 0.0)) return 0;
    return uint8_t(std::min(ratio, 255.0));
}

// Whether a plane's drawing hands the object to the object painters: visible, not
// deleted, not more detailed than the plane's level and in view. Only bytes and bounds
// are looked at.
bool IsDrawnInPlane(const TVObj& object, const TPlane& plane, const TMap& map) {
    return object.Visible == 1 && object.Deleted == 0 &&
           object.Style.MinDetail <= plane.Style.DetailLevel() && map.IsInView(&object);
}

// Objects of a plane for one pass: those drawn (above) of the pass's order.
template <typename Draw>
void ForEachDrawable(const TPlane& plane, const TMap& map, Draw draw) {
    for (int order = 3; order >= 0; --order) {
        for (const auto& child : *plane.Children) {
            TObj* node = child.get();
            if (!node || node->Order != order) continue;
            TVObj* object = dynamic_cast<TVObj*>(node);
            if (!object || !IsDrawnInPlane(*object, plane, map)) continue;
            draw(object);
            if (g_drawObserver) g_drawObserver->ObjectDrawn(object);
        }
    }
}

// The sign factor and the scale ratio a vector map's planes are drawn with.
double PlaneSignFactor(const TMap& map, double sizeFactor) {
    return std::max(0.3, GetSignSizeFactor(map, sizeFactor));
}

double PlaneScaleRatio(const TMap& map) {
    return map.Scale == 0 ? 1.0 : map.Param->CurrentScale * 100.0 / map.Scale;
}

// The sign factor a user map's planes are drawn with.
double UserPlaneSignFactor(const TMap& map, DrawFlags flags, double sizeFactor) {
    if (HasFixedSignSize(flags)) return 1.25;
    const double nominal = GetNominalScaleFactor(map, -1);
    return sizeFactor != 0.0 ? nominal / sizeFactor : nominal;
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
    const double signFactor = PlaneSignFactor(*map, sizeFactor);
    const double textSize = TextSizeOf(*map, false, sizeFactor);
    const double scaleRatio = PlaneScaleRatio(*map);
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
    const bool fixed = HasFixedSignSize(flags);
    const double signFactor = UserPlaneSignFactor(*map, flags, sizeFactor);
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
    if (!IsDrawnInPlane(object, *plane, *map)) return -1;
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

int SignObjectHit(const TVObj& object, QPointF point, DrawFlags flags, double sizeFactor, double margin) {
    if ((object.Kind != kKindPoint && object.Kind != kKindCondLine) || object.Style.LibraryKind != 1)
        return -1;
    const TPlane* plane = object.OwnerPlane();
    const TMap* map = plane ? plane->OwnerMap() : nullptr;
    if (!map || !map->Param || !map->Store) return -1;
    const bool userMap = map->Type == kObjUserMap;
    if (const TOtoMap* user = dynamic_cast<const TOtoMap*>(map); user && user->Attr1 == 0) return 0;
    flags |= plane->Style.PlaneFlags();
    if (!IsDrawnInPlane(object, *plane, *map)) return 0;
    const TResF* res = map->Store->GetLibResource(1);
    TSignLibrary library;
    TSignRecord rec;
    if (!res || !res->Data || library.Attach(res->Data, res->Size) != 1 ||
        library.GetSign(object.Style.SignNumber, rec) != 1)
        return -1;

    // As far as the painters can reach from the sign's points: its frame at its size,
    // half as far again for elements beyond the
    // frame, and a stretched sign's length. A click beyond is not looked at closer (no
    // metric is read, nothing drawn), so that a click costs little however many signs
    // the view holds.
    const TScreenMapping screen(*map->Param);
    const QPointF first = screen.Map(object.FirstPnt.X, object.FirstPnt.Y);
    const QPointF last =
        object.Kind == kKindCondLine ? screen.Map(object.LastPnt.X, object.LastPnt.Y) : first;
    const double signFactor =
        userMap ? UserPlaneSignFactor(*map, flags, sizeFactor) : PlaneSignFactor(*map, sizeFactor);
    const double frame = std::max({std::abs(double(rec.X1)), std::abs(double(rec.Y1)),
                                   std::abs(double(rec.X2)), std::abs(double(rec.Y2))}) /
                         6.0;
    const double stretch = 2.0 * QLineF(first, last).length();
    const double size =
        std::abs(signFactor * sizeFactor) * (userMap ? SizeStepFactor(object.Style.SizeStep) : 1.0);
    const double reach = 1.5 * frame * size + stretch + 4.0;
    if (!std::isfinite(reach) || !std::isfinite(first.x() + first.y() + last.x() + last.y())) return -1;
    // Only what lies on the map's screen rectangle is drawn (a vector map's drawing is
    // clipped to it).
    const TRectD& s = map->Param->ScreenRect;
    const QRectF onScreen(QPointF(std::min(s.x1, s.x2), std::min(s.y1, s.y2)),
                          QPointF(std::max(s.x1, s.x2), std::max(s.y1, s.y2)));
    const QRectF around =
        QRectF(first, last).normalized().adjusted(-reach, -reach, reach, reach).intersected(onScreen);
    if (around.isEmpty() || !around.adjusted(-margin, -margin, margin, margin).contains(point)) return 0;

    // The sign drawn alone, as its plane's drawing draws it, into a scratch image over
    // that reach; the box of the pixels it inks is where it is seen.
    const QRect area = around.toAlignedRect();
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull()) return -1;
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.translate(-area.topLeft());
        auto* drawn = const_cast<TVObj*>(&object);  // the painters only read the object
        if (userMap) {
            DrawOtoObject(&painter, drawn, flags, 0.0, 0.0, signFactor, sizeFactor);
        } else {
            TPointBuffer buffer;
            DrawVObjectInPlane(&painter, drawn, flags, buffer, signFactor, PlaneScaleRatio(*map), sizeFactor);
        }
    }
    int x1 = scratch.width(), y1 = scratch.height(), x2 = -1, y2 = -1;
    for (int y = 0; y < scratch.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
    }
    if (x2 < 0) return 0;
    // Pixel (x, y) covers [x, x + 1) x [y, y + 1) of the drawing's coordinates.
    const QRectF seen = QRectF(QPointF(x1, y1), QPointF(x2 + 1, y2 + 1))
                            .translated(area.topLeft())
                            .adjusted(-margin, -margin, margin, margin);
    return seen.contains(point) ? 1 : 0;
}
