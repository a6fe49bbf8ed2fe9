/*
 * Loads a grid of terrain heights from a file and answers look-ups by cell, plane point or
 * geodetic point. Open either maps the file or reads it into buffers; both ways end with Header
 * and Cells pointing at the bytes, so the look-ups need not know which was used. Geodetic points
 * are converted to the plane frame, rounded to the nearest cell and read by CellValue, which
 * checks the range. Open first releases the previous matrix, and ParseHeader must run before any
 * look-up, since it supplies the grid size and cell type.
 */
#include "model/tmtr.h"

#include <QFile>

#include <climits>
#include <cmath>
#include <cstring>

#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/regularfile.h"

namespace {

// Header field offsets.
constexpr int kOffKept20 = 20;
constexpr int kOffDigits = 24;  // six digit characters, offsets 24 to 29
constexpr int kOffCellSize = 30;
constexpr int kOffRows = 32;
constexpr int kOffColumns = 34;
constexpr int kOffEllipsoid = 44;
constexpr int kOffProjection = 46;
constexpr int kOffKept48 = 48;
constexpr int kOffKept52 = 52;
constexpr int kOffKept56 = 56;
constexpr int kOffAxial = 120;
constexpr int kOffKept128 = 128;
constexpr int kOffKept136 = 136;
// Four doubles in the order x1, y1, x2, y2, ending where offset 176 begins.
constexpr int kOffGrid = 144;
constexpr int kOffKept176 = 176;
constexpr int kOffFrameX0 = 208;
constexpr int kOffFrameY0 = 216;
constexpr int kOffRotation = 224;
constexpr int kOffKept232 = 232;

// Other characters are not refused: '4' gives 4, but a blank gives -16, which matches no cell
// type.
int16_t Digit(unsigned char c) {
    return int16_t(int(c) - '0');
}

// Two characters read as a decimal number: leading blanks, then up to two digits.
int16_t TwoDigitNumber(const unsigned char* p) {
    // " 9" gives 9, "42" gives 42, "7x" gives 7 and two blanks give 0.
    int i = 0;
    while (i < 2 && p[i] == ' ') ++i;
    int v = 0;
    for (; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return int16_t(v);
}

// An unknown type counts as 0 bytes, so DeclaredSize asks for the header alone and CellValue
// answers with the no-data value.
int CellBytesOf(int cellType) {
    if (cellType == TMtr::kCellByte) return 1;
    if (cellType == TMtr::kCellFloat) return 4;
    return 0;
}

// Bytes a file must hold for the header at h: the header and every cell it declares.
qint64 DeclaredSize(const unsigned char* h) {
    // 64-bit, because 65535 x 65535 float cells take 17,179,344,900 bytes.
    const qint64 rows = bytecodec::GetU16(h + kOffRows);
    const qint64 columns = bytecodec::GetU16(h + kOffColumns);
    return TMtr::kHeaderSize + rows * columns * CellBytesOf(Digit(h[kOffDigits + 2]));
}

// floor(v) as an int index; false (index -1) when v is not a number or out of range.
bool NearestIndex(double v, int& index) {
    const double f = std::floor(v);
    // Tested before the cast, which is undefined for values an int cannot hold.
    if (!std::isfinite(f) || f < double(INT_MIN) || f > double(INT_MAX)) {
        index = -1;
        return false;
    }
    index = int(f);
    return true;
}

}  // namespace

TMtr::TMtr() = default;

TMtr::~TMtr() {
    if (Cells || Header || File) Release();
}

void TMtr::Release() {
    // File is set only for a mapped matrix. The mapping starts at Header and must be undone while
    // the file is still open. Parsed fields such as Rows keep their values, so it is the null
    // Cells that makes CellValue answer no-data afterwards.
    if (File) {
        if (Header) File->unmap(const_cast<unsigned char*>(Header));
        File->close();
        File.reset();
    }
    OwnedHeader.reset();
    OwnedCells.reset();
    Header = nullptr;
    Cells = nullptr;
}

int TMtr::CellBytes() const {
    return CellBytesOf(CellType);
}

int TMtr::Open(const std::string& path, bool mapped, TOpenRefusal* refusal) {
    Release();
    Mapped = mapped;
    auto file = std::make_unique<QFile>();
    if (!OpenRegularFile(*file, QFile::decodeName(QByteArray::fromStdString(path)), QIODevice::ReadOnly,
                         refusal))
        return -4;
    // A file of exactly 256 bytes passes when mapped, as a header without cells; the buffered way
    // needs at least one byte more.
    const qint64 size = file->size();
    // A file shorter than its header, or than the cells its header declares, is
    // refused: no look-up may read past the end of the file.
    if (size <= kHeaderSize && !(mapped && size == kHeaderSize)) return -4;

    if (mapped) {
        uchar* base = file->map(0, size);
        if (!base) return -4;
        if (DeclaredSize(base) > size) {
            file->unmap(base);
            return -4;
        }
        // The file object is kept because Release needs it to undo the mapping.
        File = std::move(file);
        Header = base;
        Cells = base + kHeaderSize;
    } else {
        auto header = std::make_unique<unsigned char[]>(kHeaderSize);
        if (file->read(reinterpret_cast<char*>(header.get()), kHeaderSize) != kHeaderSize) return -4;
        if (DeclaredSize(header.get()) > size) return -4;
        const qint64 cellBytes = size - kHeaderSize;
        // The nothrow form turns a failed allocation into -4 instead of an exception. Both buffers
        // stay local until every read has succeeded, so an early return frees them and leaves the
        // matrix empty.
        std::unique_ptr<unsigned char[]> cells(new (std::nothrow) unsigned char[size_t(cellBytes)]);
        if (!cells) return -4;
        if (file->read(reinterpret_cast<char*>(cells.get()), cellBytes) != cellBytes) return -4;
        file->close();
        OwnedHeader = std::move(header);
        OwnedCells = std::move(cells);
        Header = OwnedHeader.get();
        Cells = OwnedCells.get();
    }
    ParseHeader(Header);
    FileName = path;
    return 0;
}

void TMtr::ParseHeader(const unsigned char* h) {
    using namespace bytecodec;
    Kept20 = GetI32(h + kOffKept20);
    Code24 = Digit(h[kOffDigits]);
    Code25 = Digit(h[kOffDigits + 1]);
    CellType = Digit(h[kOffDigits + 2]);
    Code27 = Digit(h[kOffDigits + 3]);
    NoDataDigit = Digit(h[kOffDigits + 4]);
    Code29 = Digit(h[kOffDigits + 5]);
    // Only a digit above '2' selects 0.0; any other character keeps -32768.
    NoDataValue = (h[kOffDigits + 4] > '2' && h[kOffDigits + 4] <= '9') ? 0.0 : -32768.0;
    CellSize = GetU16(h + kOffCellSize);
    Rows = GetU16(h + kOffRows);
    Columns = GetU16(h + kOffColumns);
    EllipsoidCode = TwoDigitNumber(h + kOffEllipsoid);
    ProjectionCode = TwoDigitNumber(h + kOffProjection);
    Kept48 = GetF32(h + kOffKept48);
    Kept52 = GetF32(h + kOffKept52);
    for (int i = 0; i < 8; ++i) Kept56[i] = GetF64(h + kOffKept56 + 8 * i);
    AxialMeridian = GetF64(h + kOffAxial);
    Kept128 = GetF64(h + kOffKept128);
    Kept136 = GetF64(h + kOffKept136);
    GridX1 = GetF64(h + kOffGrid);
    GridY1 = GetF64(h + kOffGrid + 8);
    GridX2 = GetF64(h + kOffGrid + 16);
    GridY2 = GetF64(h + kOffGrid + 24);
    for (int i = 0; i < 4; ++i) Kept176[i] = GetF64(h + kOffKept176 + 8 * i);
    FrameX0 = GetF64(h + kOffFrameX0);
    FrameY0 = GetF64(h + kOffFrameY0);
    Rotation = GetF64(h + kOffRotation);
    std::memcpy(Kept232, h + kOffKept232, sizeof Kept232);
    // The sine and cosine are taken once here and reused by every geodetic look-up.
    const double radians = Rotation / kDegPerRad;
    RotationSin = std::sin(radians);
    RotationCos = std::cos(radians);
}

double TMtr::CellValue(int row, int column) const {
    if (!Cells || row < 0 || column < 0 || row >= Rows || column >= Columns) return NoDataValue;
    // Cells lie row after row: with 100 columns, row 2, column 3 is index 203, and as a float it
    // starts at byte 812.
    const size_t index = size_t(row) * Columns + size_t(column);
    switch (CellType) {
        case kCellByte:
            return Cells[index];
        case kCellFloat:
            return bytecodec::GetF32(Cells + 4 * index);
        default:
            return NoDataValue;
    }
}

bool TMtr::MapToNearestCell(double x, double y, int& row, int& column) const {
    // Cell (r, c) covers the half cell around its node on every side; rounding down
    // (not toward zero) keeps points beyond the first row or column outside.
    const bool okColumn = NearestIndex((x - GridX1) / CellSize + 0.5, column);
    // Rows count down from the north edge. With GridY2 1000 and cells of 100, y = 951 gives 0.99
    // and row 0, while y = 949 gives 1.01 and row 1. A CellSize of zero divides to an infinity or
    // NaN, which NearestIndex refuses.
    const bool okRow = NearestIndex((GridY2 - y) / CellSize + 0.5, row);
    return okColumn && okRow && row >= 0 && row < Rows && column >= 0 && column < Columns;
}

double TMtr::HeightAtMap(double x, double y) const {
    int row, column;
    if (!MapToNearestCell(x, y, row, column)) return NoDataValue;
    return CellValue(row, column);
}

bool TMtr::GeoToCell(double latitude, double longitude, int& row, int& column) const {
    double u = 0.0, v = 0.0;
    GeoToMapFrame(latitude, longitude, AxialMeridian, ProjectionCode, EllipsoidCode, FrameX0, FrameY0,
                  RotationSin, RotationCos, u, v);
    return MapToNearestCell(u, v, row, column);
}

bool TMtr::ContainsGeo(double latitude, double longitude) const {
    int row, column;
    return GeoToCell(latitude, longitude, row, column);
}

double TMtr::HeightAtGeo(double latitude, double longitude) const {
    int row, column;
    // The result can be ignored: row and column are set in any case, and CellValue returns the
    // no-data value for a cell outside the grid.
    GeoToCell(latitude, longitude, row, column);
    return CellValue(row, column);
}

// No half cell is added here, so nodes fall on whole numbers: 150 units east of GridX1 with cells
// of 100 is column 1.5. Points outside the grid give negative or too large positions, without a
// range check.
void TMtr::MapToCell(double x, double y, double& row, double& column) const {
    column = (x - GridX1) / CellSize;
    row = (GridY2 - y) / CellSize;
}

void TMtr::CellToMap(double row, double column, double& x, double& y) const {
    x = column * CellSize + GridX1;
    y = GridY2 - row * CellSize;
}

bool TMtr::IsNoData(double value) const {
    // Near -32768 neighbouring doubles lie more than 1e-12 apart, so the match is exact there; the
    // tolerance matters only when the no-data value is 0.0.
    return std::fabs(value - NoDataValue) < 1e-12;
}
