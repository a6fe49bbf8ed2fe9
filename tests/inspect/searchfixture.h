#pragma once
// Maps for the search and object information tests: memory-only maps whose objects
// carry semantics given as UTF-8 text (stored as Windows-1251).

#include <QVector>
#include <memory>
#include <string>
#include <vector>

#include "inspect/layerfixture.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace searchtest {

// The frame every test map uses: axial meridian 39 degrees, origin (0, 6100000).
constexpr double kMeridian39 = 0.6806784082777885;
constexpr double kFrameY0 = 6100000.0;

// A memory-only vector map (or user map) with the classifier store, on that frame.
std::unique_ptr<TF20Map> Map(bool user = false);
// An object with code, kind, points and semantics (UTF-8, stored as Windows-1251).
TVObj* Add(TPlane& plane, const std::string& code, char kind, const std::string& semUtf8,
           std::vector<double> points = {0, 0, 10, 10});
// The codes of a found list, in order.
std::vector<std::string> Codes(const QVector<TObj*>& found);
// Deletes the copies of a found list.
void Release(QVector<TObj*>& found);

}  // namespace searchtest
