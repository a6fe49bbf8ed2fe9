#pragma once
// Shared pieces of the region-passport tests: sheets placed in their zones, a scripted
// answer to the meridian question, and a worker with an open passport.

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "geodesy/projections.h"
#include "model/tpasportreg0.h"
#include "regions/tcreatpasportreg.h"
#include "regions/tmeridianinput.h"
#include "regions/tnamelistinput.h"

namespace regionstest {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A sample sheet whose plane coordinates are those of its south-west corner (b0, l0)
// about the zone's meridian, so sheets of two zones can be re-projected sensibly.
inline fixtures::F20SSheetSpec ZoneSheet(const std::string& folder, const std::string& base, double b0,
                                         double l0, double meridianDeg, int scale = 50000) {
    double e = 0, n = 0;
    GeoToGauss(b0 * kDeg, l0 * kDeg, meridianDeg * kDeg, e, n, 1, 1);
    fixtures::F20SSheetSpec s = fixtures::SampleSheet(folder, base, std::round(e), std::round(n), b0, l0);
    s.OriginX = s.OriginY = 0.0;
    s.AxialMeridian = meridianDeg * kDeg;
    s.Scale = scale;
    return s;
}

// Answers the meridian question: shows the proposal as the dialog would, then accepts
// it as shown, accepts typed texts, or cancels. `before` runs first (to disturb the
// worker at that moment).
struct ScriptedMeridian : TMeridianInput {
    bool accept = true;
    std::optional<TDmsTexts> typed;
    std::vector<TDmsTexts> shown;
    std::function<void()> before;
    bool AskMeridian(double& losqk) override {
        if (before) before();
        const TDmsTexts t = MeridianToTexts(losqk);
        shown.push_back(t);
        if (!accept) return false;
        const TDmsTexts& in = typed ? *typed : t;
        losqk = MeridianFromTexts(in.Degrees, in.Minutes, in.Seconds);
        return true;
    }
};

// Answers the name-list question from a script: the names to choose (those not listed
// are left out), or a closed window; records what was offered.
struct ScriptedNames : TNameListInput {
    bool apply = true;
    QStringList choose;
    QString title;
    QStringList offered;
    int asked = 0;
    bool ChooseNames(const QString& t, const QStringList& names, QStringList& chosen) override {
        ++asked;
        title = t;
        offered = names;
        if (!apply) return false;
        chosen = choose;
        return true;
    }
};

// A worker in the middle of an operation: a region record with coordinate system '3'
// and a passport file open for the sheet records.
struct OpenWorker {
    explicit OpenWorker(const std::string& ragPath, TMeridianInput* meridian = nullptr)
        : worker(QString(), nullptr, meridian) {
        worker.PasportReg = new TPasportReg0();
        worker.PasportReg->CoordSystem = '3';
        worker.FileReg = std::fopen(ragPath.c_str(), "w+b");
        worker.PasportReg->Write(worker.FileReg);
    }
    TCreatPasportReg worker;
};

inline double Deg(double rad) {
    return rad / kDeg;
}

// Write limits for a writer that fails after N bytes, for an operation whose writes have
// the given sizes: 0, each write boundary and one byte either side of it, and a stride
// through the middle of every write; the last is the whole (the operation succeeds).
inline std::vector<long> WriteLimits(const std::vector<long>& writes) {
    std::vector<long> out = {0, 1};
    long at = 0;
    for (long w : writes) {
        for (long k = 131; k < w - 1; k += 331) out.push_back(at + k);
        at += w;
        for (long d : {-1L, 0L, 1L})
            if (at + d > out.back()) out.push_back(at + d);
    }
    while (out.back() > at) out.pop_back();
    return out;
}

}  // namespace regionstest
