// Height matrices (.mvr, .mvm): the file opened both mapped and read into buffers, then
// heights asked at cells, plane points and geodetic points in and around the grid.

#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "fuzzsupport.h"
#include "model/tmtr.h"

namespace {

// The samples share one grid and one set of heights and differ only in the cell type.
std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    for (char type : {'3', '4', '1'}) {
        MatrixFixture m;
        m.CellType = type;
        m.SetGrid(3, 2, 100, 1000, 5000);
        m.AxialMeridian = 0.6806784082777885;
        // Row 2, column 1 gets 10 * 2 + 1 + 1.5 = 22.5, so no two cells share a height.
        m.Fill([](int r, int c) { return 10 * r + c + 1.5; });
        const auto bytes = EncodeMatrix(m);
        inputs.emplace_back(bytes.begin(), bytes.end());
    }
    return inputs;
}

void Ask(TMtr& m) {
    // Both indices run from -1 to 3, so for the sample grid of 3 by 2 the cells just outside each
    // edge are asked as well.
    for (int r = -1; r <= 3; ++r)
        for (int c = -1; c <= 3; ++c) (void)m.CellValue(r, c);
    double row = 0, column = 0, x = 0, y = 0;
    // The row and column found for a point go unchecked into CellToMap, so far points such as 1e9
    // and -1e300 are converted back too.
    for (double px : {0.0, 1000.0, 1050.0, 1e9, -1e300})
        for (double py : {0.0, 4950.0, 5000.0, 1e9}) {
            (void)m.HeightAtMap(px, py);
            m.MapToCell(px, py, row, column);
            m.CellToMap(row, column, x, y);
            int cr = 0, cc = 0;
            (void)m.MapToNearestCell(px, py, cr, cc);
        }
    for (double b : {0.0, 0.9, 1.5})
        for (double l : {0.0, 0.68, 3.0}) (void)m.HeightAtGeo(b, l);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("matrix.mvr", data, size);
    // A new matrix for each mode keeps any state of the mapped opening out of the buffered one.
    for (bool mapped : {true, false}) {
        TMtr m;
        if (m.Open(path, mapped) == 0) Ask(m);
    }
    return 0;
}
