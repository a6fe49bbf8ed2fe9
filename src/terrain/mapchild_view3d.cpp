// The 3D views a map window opens: of the relief under a dragged fragment, draped with
// the rendered fragment and carrying the user map's two-point signs, and of the whole
// relief matrix under a clicked point, draped with the rendered map.

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "documents/pagelayout.h"
#include "documents/qsavefrag.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/waitcursor.h"
#include "model/tmap.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"
#include "render/drawobject.h"
#include "render/signlibrary.h"
#include "render/signs.h"
#include "terrain/q3dview.h"

namespace {

const char* const kTitle = "3DКарты";
const char* const kNoMatrices = "Задача не выполнена,отсутствуют матрицы рельефа";
const char* const kNoMatrixThere = "Задача не выполнена,отсутствует матрица рельефа";
const char* const kNoMatrixForArea = "Задача не выполнена,отсутствует матрица рельефа на указанный район";
const char* const kNoMapThere = "Задача не выполнена,отсутствует карта в указанной точке";
const char* const kTooLarge = "Задача не выполнена,слишком большой фрагмент";

// A texture larger than this a side, or than the memory cap, is rendered at a smaller
// factor; the view scales it down once more when its context allows less.
constexpr int kMaxTextureSide = 8192;
constexpr double kMaxTextureBytes = 256.0 * 1024 * 1024;
// Sign pictures larger than this a side are left out (a damaged library frame).
constexpr int kMaxSignSide = 4096;

// Renders the scene rectangle from the window's maps at factor times the main map's
// display ratio, lowered first so that the image fits a texture. Null without a main
// map or when even the lowered image cannot be made.
QImage* RenderTexture(QAdminMaps* maps, const QRectF& rect, double factor) {
    QSaveFrag frag(rect, maps);
    const TParamMap* param = maps ? maps->GetMainParamMap() : nullptr;
    if (param && param->NominalScale > 0) {
        const double g = param->GetDisplayScale() * 100.0 / param->NominalScale;
        const QRect r = frag.FragmentRect();
        for (int k = 0; k < 8; ++k) {
            const QSize s = FragmentImageSize(r.width(), r.height(), g, factor);
            const double side = std::max(s.width(), s.height());
            const double bytes = double(s.width()) * s.height() * 4.0;
            if (side <= kMaxTextureSide && bytes <= kMaxTextureBytes) break;
            factor *= 0.98 * std::min(kMaxTextureSide / side, std::sqrt(kMaxTextureBytes / bytes));
        }
    }
    return frag.FormImageScaled(factor);
}

// A user-map object that stands on the surface as a sign, with its plane.
struct SignSource {
    TVObj* object;
    TPlane* plane;
};

// The two-point objects of visible planes with auxiliary codes 1, 9 and 10 whose first
// point lies in the map box.
std::vector<SignSource> FindSignObjects(TMap* userMap, const TRectD& box) {
    std::vector<SignSource> found;
    for (const auto& child : *userMap->Children) {
        auto* plane = dynamic_cast<TPlane*>(child.get());
        if (!plane || plane->Visible != 1 || plane->Deleted != 0) continue;
        for (const auto& node : *plane->Children) {
            auto* object = dynamic_cast<TVObj*>(node.get());
            if (!object || object->Deleted != 0 || object->Number == 0 || object->Kind != kKindCondLine)
                continue;
            const int code = object->Style.AuxCode;
            if (code != 1 && code != 9 && code != 10) continue;
            const TPnt p = object->GetFirstPnt();
            if (p.X < box.x1 || p.X > box.x2 || p.Y < box.y1 || p.Y > box.y2) continue;
            found.push_back({object, plane});
        }
    }
    return found;
}

// The sign of one object: its picture, angle and the matrix cell under its first point.
TBillboard* MakeSign(const SignSource& src, TMap* userMap, const TSignLibrary& library, const TMtr& matrix,
                     float baseHeight) {
    TVObj* object = src.object;
    const int code = object->Style.AuxCode;
    TPointBuffer buffer;
    const int points = buffer.ReadMetric(*object);
    const double* m = buffer.MapPoints();
    double angle = 0.0;
    if ((code == 1 || code == 10) && points >= 2) {
        const double a = std::atan2(m[3] - m[1], m[2] - m[0]);
        if (code == 1)
            angle = a * 57.29577951308238;
        else if (a > 1.57079632675 || a < -1.57079632675)
            angle = 180.0;
    }
    std::string semantics;
    if (object->SemLength != 0 || !object->SemText.empty()) {
        if (object->ReadSem(semantics) <= 0) semantics.clear();
    }

    TSignStyle style = object->Style;
    if (style.SignNumber > library.SignCount() || style.SignNumber < 1) style.SignNumber = 1;
    TSignRecord record;
    if (library.GetSign(style.SignNumber, record) != 1) return nullptr;
    const int w = record.X2 - record.X1, h = record.Y2 - record.Y1;
    if (w <= 0 || h <= 0 || w > kMaxSignSide || h > kMaxSignSide) return nullptr;

    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return nullptr;
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const TPaletteRef palette{src.plane->Style.Palette, src.plane->Style.ColourCount};
        // A west-pointing sign is drawn mirrored through its first two points; one whose
        // first point has a zero coordinate gives no such mirror and is drawn unturned.
        const double fx = points >= 2 ? std::fabs(m[0] / w) : 0.0;
        const double fy = points >= 2 ? std::fabs(m[1] / h) : 0.0;
        if (code == 10 && angle != 0.0 &&
            !(fx > 0.0 && fy > 0.0 && std::isfinite(m[2] / fx) && std::isfinite(m[3] / fy)))
            angle = 0.0;
        if (code == 1 || code == 9)
            DrawPointSign(&painter, QPointF(w / 2, h / 2), style, palette, library, 1.0, semantics, 5.0);
        else if (angle == 0.0)
            DrawPointSign(&painter, QPointF(w / 12, h - h / 12), style, palette, library, 1.0, semantics,
                          5.0);
        else
            DrawVectorSign(&painter, QPointF(w, h), QPointF(m[2] / fx, m[3] / fy), style, palette, library,
                           semantics, 1.0, 1.0, 5.0);
    }

    // The cell under the first point, through the user map's own view parameters.
    const TPnt first = object->GetFirstPnt();
    double B = 0.0, L = 0.0;
    int row = -1, column = -1;
    float height = baseHeight;
    if (userMap->Param &&
        MapFrameToGeo(first.X, first.Y, userMap->Param->AxialMeridian, userMap->Param->Projection,
                      userMap->Param->Ellipsoid, userMap->Frame.X0, userMap->Frame.Y0, userMap->Frame.Sin,
                      userMap->Frame.Cos, B, L) >= 0) {
        matrix.GeoToCell(B, L, row, column);
        const double v = matrix.CellValue(row, column);
        if (!matrix.IsNoData(v) && std::isfinite(v)) height = float(v);
    }
    auto* sign = new TBillboard;
    sign->image = picture;
    sign->x = float(column);
    sign->y = height;
    sign->z = float(row);
    sign->scale = 0.5f;
    sign->width = float(w) / 6.0f;
    sign->height = float(h) / 6.0f;
    sign->angle = float(angle);
    sign->auxCode = int16_t(code);
    return sign;
}

}  // namespace

// The information boxes of the 3D views, titled "3DКарты", without parent.
static void Inform3D(TUserPrompter* prompter, const QString& text) {
    if (prompter) {
        prompter->Message(TUserPrompter::Icon::Information, kTitle, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, kTitle, text, QMessageBox::Ok);
    box.exec();
}

void MapChild::Show3DFragment() {
    if (reliefMatrices.isEmpty()) {
        Inform3D(prompter, kNoMatrices);
        slotCloseDialog();
        return;
    }
    const QRectF frag = taskRect;
    // Bottom-left and top-right corners, checked and converted once.
    double B1 = 0, L1 = 0, B2 = 0, L2 = 0, mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
    const bool converted = SceneToGeo(frag.x(), frag.y() + frag.height(), &B1, &L1) &&
                           SceneToGeo(frag.x() + frag.width(), frag.y(), &B2, &L2) &&
                           GeoToMap(B1, L1, &mx1, &my1) && GeoToMap(B2, L2, &mx2, &my2);
    int index = -1;
    if (converted) {
        for (int k = 0; k < reliefMatrices.size(); ++k) {
            TMtr* m = reliefMatrices[k];
            if (m && m->ContainsGeo(B1, L1) && m->ContainsGeo(B2, L2)) {
                index = k;
                break;
            }
        }
    }
    TSurfaceGrid grid;
    if (index >= 0) {
        const TMtr& m = *reliefMatrices[index];
        int row0 = 0, row1 = 0, col0 = 0, col1 = 0;
        m.GeoToCell(B1, L1, row1, col0);
        m.GeoToCell(B2, L2, row0, col1);
        if (!MakeSurfaceGrid(m, row0, row1, col0, col1, grid)) index = -1;
    }
    if (index < 0) {
        Inform3D(prompter, kNoMatrixForArea);
        slotCloseDialog();
        return;
    }
    const TMtr& matrix = *reliefMatrices[index];
    const TRectD box(std::min(mx1, mx2), std::min(my1, my2), std::max(mx1, mx2), std::max(my1, my2));

    QList<TBillboard*> signs;
    std::vector<TVObj*> hidden;
    auto* userMap = dynamic_cast<TMap*>(adminMaps->GetUserMap());
    if (userMap && userMap->Store) {
        const TResF* res = userMap->Store->Find("LIBQOR", "SignQor LibFile");
        TSignLibrary library;
        if (res && res->Data && res->Size > 0) library.Attach(res->Data, res->Size);
        if (library.IsValid()) {
            for (const SignSource& src : FindSignObjects(userMap, box)) {
                TBillboard* sign = MakeSign(src, userMap, library, matrix, grid.minHeight);
                if (!sign) continue;
                signs.append(sign);
                // Left out of the texture: it stands on the surface instead.
                src.object->Visible = 0;
                hidden.push_back(src.object);
            }
        }
    }

    QImage* image = nullptr;
    {
        WaitCursor wait;
        image = RenderTexture(adminMaps, frag, 3.0);
    }
    for (TVObj* object : hidden) object->Visible = 1;
    std::unique_ptr<QImage> owned(image);
    if (!image) {
        qDeleteAll(signs);
        Inform3D(prompter, kTooLarge);
        slotCloseDialog();
        return;
    }

    auto* view = new q3DView(std::move(grid), *owned, signs);
    connect(view, &q3DView::changeM, this, &MapChild::slotCloseDialog);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle("3D изображение фрагмента");
    const QRectF r = frag.normalized();
    const QPoint topLeft = mapFromScene(r.topLeft());
    const QPoint bottomRight = mapFromScene(r.bottomRight());
    view->resize(std::max(1, bottomRight.x() - topLeft.x()), std::max(1, bottomRight.y() - topLeft.y()));
    const QPoint screen = viewport()->mapToGlobal(topLeft);
    view->move(screen.x(), screen.y() - (view->frameGeometry().height() - view->height()));
    view->raise();
    view->show();
}

void MapChild::Show3DAtPoint(QPointF scenePoint) {
    if (reliefMatrices.isEmpty()) {
        Inform3D(prompter, kNoMatrices);
        return;
    }
    double B = 0.0, L = 0.0;
    TMtr* matrix = SceneToGeo(scenePoint.x(), scenePoint.y(), &B, &L) ? ReliefMatrixAtGeo(B, L) : nullptr;
    if (!matrix) {
        Inform3D(prompter, kNoMatrixThere);
        slotCloseDialog();
        return;
    }
    TObj* map = adminMaps->GetActiveMapAt(scenePoint);
    if (!map) {
        Inform3D(prompter, kNoMapThere);
        slotCloseDialog();
        return;
    }
    taskRect = QRectF(0, 0, 0, 0);
    TSurfaceGrid grid;
    if (!MakeSurfaceGrid(*matrix, 0, matrix->Rows, 0, matrix->Columns, grid)) {
        Inform3D(prompter, kNoMatrixForArea);
        slotCloseDialog();
        return;
    }
    QRectF texRect;
    if (const TParamMap* param = adminMaps->GetMainParamMap()) {
        double sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
        TViewTransform(*param).MapToScreenScrolled(map->Bounds.x1, map->Bounds.y2, &sx1, &sy1);
        TViewTransform(*param).MapToScreenScrolled(map->Bounds.x2, map->Bounds.y1, &sx2, &sy2);
        texRect = QRectF(QPointF(sx1, sy1), QPointF(sx2, sy2));
    }
    QImage* image = nullptr;
    {
        WaitCursor wait;
        image = RenderTexture(adminMaps, texRect, 1.0);
    }
    std::unique_ptr<QImage> owned(image);
    if (!image) {
        Inform3D(prompter, kTooLarge);
        slotCloseDialog();
        return;
    }
    auto* view = new q3DView(std::move(grid), *owned, {});
    connect(view, &q3DView::changeM, this, &MapChild::slotCloseDialog);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle("3D изображение");
    const double u = double(height()) / double(matrix->Columns);
    view->resize(int(matrix->Rows * u), int(matrix->Columns * u));
    view->move(10, 10);
    view->raise();
    view->show();
}
