#pragma once
// A converter with its output set open in a scratch folder, as the driver leaves it
// before the layer loop, and readers for what it wrote.

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "import/shape/shp_f20s.h"
#include "model/tf20sobjrec.h"
#include "support/scriptedprompter.h"

// The file of the output set with the given letter (s, m, h, p) as it stands: its
// temporary while the set is being written (what was gathered for it written out),
// else its final name.
inline QString WrittenFile(shp_f20s& conv, const QString& records, char letter) {
    const int index = letter == 's' ? 0 : letter == 'm' ? 1 : letter == 'h' ? 2 : 3;
    FILE* files[] = {conv.recFile, conv.metricFile, conv.semFile, conv.pasportFile};
    conv.FlushOut(files[index]);
    if (conv.outputs.IsActive()) return conv.outputs.Temp(index);
    return shp_f20s::OutputCompanion(records, letter);
}

struct ConvertHarness {
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    std::unique_ptr<shp_f20s> conv = std::make_unique<shp_f20s>(&prompter);
    QString records;

    // Output on SK-42 (1) or WGS-84 (9) about the meridian, counters reset.
    explicit ConvertHarness(int outEllipsoid = 1, double meridianDeg = 39.0);
    // Opens a layer and makes it the current one with the given system.
    void OpenLayer(const QString& shp, int ellipsoid, int projection, double falseEasting = 0,
                   double meridianDeg = -1);
    // The object records written so far, from number 1 (or `first`).
    std::vector<TF20SObjRec> Records(int first = 1) const;
    // An object's semantics text (Windows-1251 bytes) and metric.
    std::string Sem(const TF20SObjRec& r) const;
    std::vector<double> Metric(const TF20SObjRec& r) const;
};
