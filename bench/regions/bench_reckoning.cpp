// Speed of the map-stock reckoning: one square accumulation area of a given side near
// 55 degrees north, all five scales and its report. Prints the 1:50 000 sheets counted
// and the time per counted sheet, which stays flat as the area grows (linear work).

#include <benchmark/benchmark.h>

#include <cmath>

#include "regions/tzapasreckoning.h"

namespace {

void BM_ReckonArea(benchmark::State& state) {
    const double sideKm = double(state.range(0));
    const double rad = 3.14159265358979323846 / 180.0;
    const double b0 = 50.0, l0 = 30.0;
    const double db = sideKm / 111.2, dl = sideKm / (111.2 * std::cos((b0 + db / 2) * rad));
    const std::vector<TZapasReckoning::Point> area = {{b0 * rad, l0 * rad},
                                                      {(b0 + db) * rad, l0 * rad},
                                                      {(b0 + db) * rad, (l0 + dl) * rad},
                                                      {b0 * rad, (l0 + dl) * rad},
                                                      {b0 * rad, l0 * rad}};
    int sheets = 0, counted = 0;
    for (auto _ : state) {
        TZapasReckoning z;
        z.Preset(100, 1.0, 12);
        z.CalcZapasTK(area);
        z.WriteZapasReport(-1);
        sheets = z.CountNom[0];
        for (int n : z.CountNom) counted += n;
        benchmark::DoNotOptimize(z.ReportText.size());
    }
    state.counters["sheets_50000"] = sheets;
    state.counters["us_per_sheet"] =
        benchmark::Counter(double(counted), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReckonArea)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
