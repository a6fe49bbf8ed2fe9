/*
 * Collects the points of a sign while it is being entered and paints a preview of it. The
 * appendNext flag drives the entry: a move adds a floating last point and clears the flag, later
 * moves overwrite that point, and a click sets the flag again so that the point stays. Drawing
 * then goes either to the sign library or to the QMyLines painter, depending on the kind given to
 * Init.
 */
#include "tactical/myswichspec.h"

#include <QInputEvent>
#include <QPainter>

#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tsignstyle.h"
#include "render/drawtypes.h"
#include "render/qmylines.h"
#include "render/signlibrary.h"
#include "render/signs.h"

namespace {

bool CtrlOnly(const QInputEvent* event) { return event && event->modifiers() == Qt::ControlModifier; }

}  // namespace

MyswichSpec::MyswichSpec(TResFStore* resources) : lines(new QMyLines), store(resources) { ReadParam(); }

// The painter is a raw owned pointer, which is why copying the class is disabled: two copies would
// delete it twice.
MyswichSpec::~MyswichSpec() { delete lines; }

void MyswichSpec::ReadParam() {
    auto read = [this](const char* key, double fallback) {
        return store ? double(store->ReadOption(key, float(fallback))) : fallback;
    };
    radius[0] = read("Radius1", 10);
    radius[1] = read("Radius1", 8);
    radius[2] = read("Radius1", 5);
    lines->Radius1 = radius[1];
    lines->ArrowLenght = read("ArrowLenght", 10);
    lines->ArrowWidth = read("ArrowWidth", 8);
    lineThickn = read("LineThickn", 1);
    lines->LineThicknDop = read("LineThicknDop", 2);
    lines->ThicknPodtush = read("ThicknPodtush", 5);
    lines->HShtrix1 = read("HShtrix1", 5);
    lines->DShtrix1 = read("DShtrix1", 5);
    lines->HShtrix2 = read("HShtrix2", 3);
    lines->DShtrix2 = read("DShtrix2", 3);
    lines->CountPunct = read("CountPunct", 3);
}

void MyswichSpec::Init(int signNumber, int inputKind, int signShape, double size, double scale) {
    points.clear();
    number = signNumber;
    kind = inputKind;
    shape = signShape;
    sizeFactor = size;
    scaleFactor = scale;
    appendNext = true;
}

// Unlike Init, keeps the number, kind, shape and factors, so another sign of the same sort can be
// entered straight away.
void MyswichSpec::ClearPoints() {
    points.clear();
    appendNext = true;
}

// Click A, move to B, click, move to C gives A, then A B, then A B fixed, then A B C. The second
// click ignores its own position, so a point aligned with 'H' or 'V' stays aligned.
void MyswichSpec::AddPoint(QInputEvent*, QPointF p, int) {
    // A point entered with Ctrl is the point itself: a negated copy would place the
    // object mirrored through the scene origin.
    if (appendNext) points.append(p);
    appendNext = true;
}

void MyswichSpec::MovePoint(QInputEvent* event, QPointF p, int key) {
    if (points.isEmpty()) return;
    QPointF q = p;
    if (points.size() >= 2 && !CtrlOnly(event)) {
        // The reference is the last fixed point, which is the one before last while a floating
        // point exists. From (10, 20) with the cursor at (50, 27), 'H' gives (50, 20) and 'V'
        // gives (10, 27).
        const QPointF f = appendNext ? points.last() : points.at(points.size() - 2);
        if (key == 'H') q = QPointF(p.x(), f.y());
        if (key == 'V') q = QPointF(f.x(), p.y());
    }
    if (appendNext) points.append(q);
    points.last() = q;
    appendNext = false;
}

void MyswichSpec::Draw(QPainter* painter) {
    if (!painter || points.isEmpty()) return;
    if (kind == 2 && points.size() >= 2) {
        const TResF* library = store ? store->GetLibResource(11) : nullptr;
        const TResF* palette = store ? store->Find("PALITRA", "LogPal") : nullptr;
        // Without a store, library or palette the sign is simply not drawn; there is no fallback
        // to the line painter.
        if (!library || !library->Data || !palette || !palette->Data) return;
        TSignStyle style;
        style.Init(11);
        style.ColourIndex = 255;
        // The number is narrowed to 16 bits, so it has to fit int16_t.
        style.SignNumber = int16_t(number);
        style.AuxCode = int16_t(shape);
        TPaletteRef colours;
        colours.Data = reinterpret_cast<const unsigned char*>(palette->Data);
        // Entries take four bytes each: 1024 bytes make 256 colours.
        colours.Count = palette->Size / 4;
        const TSignLibrary signs(library->Data, library->Size);
        DrawVectorSign(painter, points.at(0), points.at(1), style, colours, signs, std::string(), scaleFactor,
                       scaleFactor, 1.0);
        return;
    }
    lines->Draw(painter, points, number, QColor(255, 0, 0), 0, sizeFactor, 1.0);
}

// The state passed in only decides whether to draw; what is drawn still follows the kind stored by
// Init.
void MyswichSpec::Draw(QPainter* painter, int specInputKind) {
    switch (specInputKind) {
        case 2: case 4: case 8: case 9: case 10: case 11:
            Draw(painter);
            break;
        default:
            break;
    }
}
