#pragma once
// Helpers of the geometry tests: reproducible random lines, distances, and a thin RAII layer
// over the GEOS C API, which serves as the reference for offsets and buffers.

#include <geos_c.h>

#include <cmath>
#include <cstdarg>
#include <random>
#include <vector>

namespace geomtest {

using Pts = std::vector<double>;

// Distance from (x, y) to segment a-b, plainly computed.
inline double SegDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Distance from (x, y) to the polyline, and the start index of the nearest segment.
inline double LineDistance(const Pts& line, double x, double y, int* seg = nullptr) {
    double best = INFINITY;
    for (size_t k = 0; k + 3 < line.size(); k += 2) {
        const double dist = SegDistance(x, y, line[k], line[k + 1], line[k + 2], line[k + 3]);
        if (dist < best) {
            best = dist;
            if (seg) *seg = int(k);
        }
    }
    return best;
}

// Twice the signed shoelace area of a ring (positive counterclockwise).
inline double SignedArea2(const Pts& ring) {
    double s = 0.0;
    for (size_t k = 0; k + 3 < ring.size(); k += 2) s += ring[k] * ring[k + 3] - ring[k + 2] * ring[k + 1];
    return s;
}

// A line of n points going roughly east: each heading within +-maxHeadingDeg of east and
// within maxTurnDeg of the previous one, so it never comes back on itself.
inline Pts GentleLine(std::mt19937& rng, int n, double minLen, double maxLen, double maxTurnDeg,
                      double maxHeadingDeg, double x0 = 500000.0, double y0 = 6000000.0) {
    std::uniform_real_distribution<double> len(minLen, maxLen), unit(-1.0, 1.0);
    const double rad = M_PI / 180.0;
    Pts pts = {x0, y0};
    double heading = unit(rng) * maxHeadingDeg;
    for (int k = 1; k < n; ++k) {
        const double l = len(rng);
        pts.push_back(pts[pts.size() - 2] + l * std::cos(heading * rad));
        pts.push_back(pts[pts.size() - 2] + l * std::sin(heading * rad));
        const double lo = std::fmax(-maxHeadingDeg, heading - maxTurnDeg);
        const double hi = std::fmin(maxHeadingDeg, heading + maxTurnDeg);
        heading = lo + (hi - lo) * (unit(rng) + 1.0) * 0.5;
    }
    return pts;
}

// A closed wavy contour, counterclockwise, first point repeated at the end: radius 50 km
// around (500 000, 6 000 000) with 40 bays 2 km deep. At d = 800 its deep bays are bridged
// and every bridge meets a crest in a sharp inner corner of the outer side.
inline Pts WavyContour(int vertices) {
    Pts p;
    for (int k = 0; k < vertices; ++k) {
        const double a = 2 * M_PI * k / vertices;
        const double r = 50000.0 + 2000.0 * std::sin(40 * a);
        p.push_back(500000.0 + r * std::cos(a));
        p.push_back(6000000.0 + r * std::sin(a));
    }
    p.push_back(p[0]);
    p.push_back(p[1]);
    return p;
}

inline void GeosMessage(const char*, void*) {}

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {
        GEOSContext_setNoticeMessageHandler_r(h_, GeosMessage, nullptr);
        GEOSContext_setErrorMessageHandler_r(h_, GeosMessage, nullptr);
    }
    ~Geos() { GEOS_finish_r(h_); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // An owned geometry of this context.
    class Geom {
    public:
        Geom(GEOSContextHandle_t h, GEOSGeometry* g) : h_(h), g_(g) {}
        Geom(Geom&& o) noexcept : h_(o.h_), g_(o.g_) { o.g_ = nullptr; }
        ~Geom() {
            if (g_) GEOSGeom_destroy_r(h_, g_);
        }
        Geom(const Geom&) = delete;
        Geom& operator=(const Geom&) = delete;
        GEOSGeometry* get() const { return g_; }
        explicit operator bool() const { return g_ != nullptr; }

    private:
        GEOSContextHandle_t h_;
        GEOSGeometry* g_;
    };

    Geom Line(const Pts& p) const {
        GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h_, p.data(), unsigned(p.size() / 2), 0, 0);
        return Geom(h_, GEOSGeom_createLineString_r(h_, seq));
    }
    Geom Polygon(const Pts& ring) const {
        GEOSCoordSequence* seq =
            GEOSCoordSeq_copyFromBuffer_r(h_, ring.data(), unsigned(ring.size() / 2), 0, 0);
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, seq);
        return Geom(h_, shell ? GEOSGeom_createPolygon_r(h_, shell, nullptr, 0) : nullptr);
    }
    Geom Offset(const Geom& line, double d) const {
        return Geom(h_, GEOSOffsetCurve_r(h_, line.get(), d, 8, GEOSBUF_JOIN_MITRE, 10.0));
    }
    Geom Buffer(const Geom& g, double d, int quadSegs) const {
        return Geom(
            h_, GEOSBufferWithStyle_r(h_, g.get(), d, quadSegs, GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_MITRE, 10.0));
    }
    double Hausdorff(const Geom& a, const Geom& b) const {
        double dist = -1.0;
        GEOSHausdorffDistance_r(h_, a.get(), b.get(), &dist);
        return dist;
    }
    double Area(const Geom& g) const {
        double a = -1.0;
        GEOSArea_r(h_, g.get(), &a);
        return a;
    }
    GEOSContextHandle_t handle() const { return h_; }

private:
    GEOSContextHandle_t h_;
};

}  // namespace geomtest
