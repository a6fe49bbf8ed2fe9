#pragma once
// Painter of the special line types of tactical signs (line codes 270 to 860).
//
// A code maps to a drawing category and a subtype of that category:
//   0 band lines, drawn over the whole polyline at once;
//   1 segment shapes, one call per segment with a start/end flag and a carried phase;
//   2 segment shapes drawn along the first segment only;
//   3 figures of two or three points;
//   4 point chains, one call per segment.
// The dimensions are plain public numbers. The renderer draws every object with a fresh
// painter and so with the defaults below; the sign-input preview keeps one painter and
// sets the dimensions from its options.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QTransform>
#include <QVector>

class QPainter;

class QMyLines : public QObject {
public:
    // The value of a subtype field before any code with a row of its own set it: the
    // category's routine then draws nothing.
    static constexpr int kNoSubtype = -1;
    static constexpr int kNoCategory = -1;

    QMyLines();
    ~QMyLines() override;

    // Sets `category` and the subtype of that category from the code table. False (and
    // nothing changed) for a code outside every special-line range.
    bool SetLineType(int code);

    // Draws the polyline `points` (painter coordinates, pixels) in special line type
    // `code`. `color` carries the alpha; `shade` is the shading colour index (0 none);
    // `size` is the pen width and length unit, `scale` a second factor some shapes
    // multiply in. Leaves the painter's pen, brush and transform as it found them.
    // Answers false when the code is not a special line type (nothing drawn).
    bool Draw(QPainter* painter, QVector<QPointF> points, int code, QColor color, int shade,
              double size, double scale);

    // Shading colour `index` with the given alpha. Indices 1 to 15 are the entries of
    // the fixed table; any other index (the callers pass a whole style byte) answers the
    // table's entry 0, black, so the table is never read outside its 16 entries.
    static QColor ShadeColor(int index, int alpha = 255);
    static constexpr int kShadeColorCount = 16;

    // The routines of the categories, as the walk of Draw calls them. Each saves the
    // painter state and restores it before it returns; the transform the painter has
    // on entry is the one the shapes' frames are built on.
    void DrawBandLine(QPainter* painter, const QVector<QPointF>& points, int subtype, QColor color,
                      int shade, int w, double scale);
    // Returns the phase for the next segment (changed only by the hatched shapes).
    double DrawSegmentShape(QPainter* painter, QPointF a, QPointF b, double phase, int subtype,
                            QColor color, int shade, double size, int flag, double scale);
    void DrawFigure2(QPainter* painter, QPointF p1, QPointF p2, int n, QColor color, int shade,
                     double u);
    void DrawFigure3(QPainter* painter, QPointF p1, QPointF p2, QPointF p3, QColor color,
                     int shade, double u);
    void DrawChainSegment(QPainter* painter, QPointF a, QPointF b, QColor color, double size);

    // Adjustable dimensions (renderer defaults).
    double Radius1 = 8;        // vertex symbols of point chains, in units of size
    double ArrowLenght = 10;   // arrowhead length
    double ArrowWidth = 8;     // spacing unit of the cross bars of arrow lines
    double LineThicknDop = 2;  // smallest pen width of the base line of figures
    double ThicknPodtush = 5;  // width unit of band and hatched lines
    double HShtrix1 = 5;       // gap of band-line dashes; dash unit of dashed wide lines
    double DShtrix1 = 3;       // dash length of band lines, rings and arrow lines
    double HShtrix2 = 8;       // length of hatch ticks
    double DShtrix2 = 5;       // spacing of hatch ticks; gap of three-entry dash patterns
    double CountPunct = 3;     // dot factor of dotted base lines

    // Direction (degrees, as QLineF::angle()) of the last segment drawn by a chaining
    // shape; 0 means there is no previous segment. Carries over between calls.
    double lastAngle = 0;

    int polylineSubtype = kNoSubtype;
    int figureSubtype = kNoSubtype;
    int segmentSubtype = kNoSubtype;
    int category = kNoCategory;
    int chainSubtype = kNoSubtype;

private:
    // The painter's transform when the running category routine was entered: every
    // frame is built on it, and "resetting the transform" returns to it.
    QTransform base_;
    void ResetFrame(QPainter* p) const;
    void SegmentFrame(QPainter* p, QPointF a, QPointF b) const;  // at b, +y back to a
    void TravelFrame(QPainter* p, QPointF a, QPointF b) const;   // at b, +x along a->b
    void ReverseFrame(QPainter* p, QPointF a, QPointF b) const;  // at a, +x along b->a

    // Segment shapes (category 1 and 2).
    void DrawTwinLines(QPainter* p, QPointF a, QPointF b, QColor color, double s, bool dashed);
    void DrawHookLine(QPainter* p, QPointF a, QPointF b, QColor color, double v, bool dashed,
                      int hook);
    void DrawMidTick(QPainter* p, QPointF a, QPointF b, QColor color, double s, bool dashed,
                     bool outerHead);
    double DrawTickedAxis(QPainter* p, QPointF a, QPointF b, QColor color, double s, double phase);
    double DrawHatchedBand(QPainter* p, QPointF a, QPointF b, QColor color, int shade, double s,
                           double scale, double factor, double phase);
    void DrawGradientBand(QPainter* p, QPointF a, QPointF b, QColor color, double s, double width);
    void DrawBarLine(QPainter* p, QPointF a, QPointF b, QColor color, double unit, int shade,
                     bool dashed, int position);
    void DrawMidStrokes(QPainter* p, QPointF a, QPointF b, QColor color, double s, int count);
    void DrawHeadedLine(QPainter* p, QPointF a, QPointF b, QColor color, int shade, double s,
                        bool dashed, int bars, bool head, int flag);
    void DrawRing(QPainter* p, QPointF a, QPointF b, QColor color, int shade, double s,
                  bool dashed, double factor);
    void DrawWideLine(QPainter* p, QPointF a, QPointF b, QColor color, int shade, double scale,
                      int style, double f);
    void DrawDoubleBentArrow(QPainter* p, QPointF a, QPointF b, QColor color, double s);

    // Figures (category 3).
    void DrawSweepArc(QPainter* p, int a, int b, const QRectF& box, int gap);
    void SetSectorFrame(QPainter* p, QPointF p1, QPointF p2, QPointF p3);
    void DrawSectorArc(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color, double u,
                       Qt::PenStyle style, bool radiusLine);
    void DrawAzimuthLine(QPainter* p, QPointF from, QPointF to, QColor color, double u,
                         Qt::PenStyle style, bool head);
    void DrawGapLine(QPainter* p, QPointF from, QPointF to, QColor color, double u,
                     Qt::PenStyle style);
    void DrawSemicircle(QPainter* p, QPointF p1, QPointF p2, QColor color, int shade, double u,
                        bool straight);
    void DrawBaseLine(QPainter* p, QPointF p1, QPointF p2, QColor color, double u, bool dotted);
    void DrawRingedRadius(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                          double u);
    void DrawTurningRadius(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                           double u);
    void DrawForks(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color, double u,
                   bool both, double turn);
    void DrawForkHeads(QPainter* p, double x, double y, double u);
    void DrawSideArrows(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color, double u,
                        double turn);
    void DrawSideArrow(QPainter* p, int v, double u);
    void DrawUTurns(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color, double u);

    // Point chains (category 4).
    void DrawChainArc(QPainter* p, QPointF a, QPointF b, double r, double s);
    void DrawChainSymbol(QPainter* p, QPointF a, QPointF b, double s, int kind);
};
