#pragma once
// A height matrix: a regular grid of terrain heights read from a file of a 256-byte
// header followed by the cells, row after row (row 0 at the north edge y2, column 0
// at the west edge x1), one unsigned byte or one 32-bit float per cell.
//
// The file is normally memory-mapped, so opening reads the header only and the cells
// are paged in on demand. After Open the matrix never changes: look-ups need no lock.

#include <cstdint>
#include <memory>
#include <string>

struct TOpenRefusal;

class QFile;
class THeldFile;

class TMtr {
public:
    static constexpr int kHeaderSize = 256;
    // Cell type codes of the header (offset 26).
    static constexpr int kCellFloat = 3;
    static constexpr int kCellByte = 4;

    TMtr();
    TMtr(const TMtr&) = delete;
    TMtr& operator=(const TMtr&) = delete;
    virtual ~TMtr();

    // Loads the matrix at path (an 8-bit local path), mapped or read into buffers.
    // 0 when loaded; -4 when the file does not open, cannot be mapped or read, or is
    // too short for its header or for the rows x columns cells the header declares.
    // A refused file leaves the matrix empty. Only a regular file is opened, never
    // waited on (see OpenRegularFile); *refusal (when given) says why a file did not open.
    int Open(const std::string& path, bool mapped, TOpenRefusal* refusal = nullptr);
    // Frees the cells and header (or unmaps and closes the file) and forgets them.
    void Release();

    // The value of one cell; NoDataValue outside the grid, for a cell type other
    // than 3 and 4, or when no cells are loaded.
    double CellValue(int row, int column) const;
    // The value of the cell nearest to a plane point; NoDataValue outside the grid.
    double HeightAtMap(double x, double y) const;
    // The nearest cell of a geodetic point (radians); true when it lies in the grid.
    // row and column are set in any case (-1 when the position is not a number).
    bool GeoToCell(double latitude, double longitude, int& row, int& column) const;
    bool ContainsGeo(double latitude, double longitude) const;
    double HeightAtGeo(double latitude, double longitude) const;
    // Fractional cell position of a plane point and back.
    void MapToCell(double x, double y, double& row, double& column) const;
    void CellToMap(double row, double column, double& x, double& y) const;
    // The nearest cell of a plane point; true when it lies in the grid.
    bool MapToNearestCell(double x, double y, int& row, int& column) const;
    // Whether a value is this matrix's no-data value (within 1e-12).
    bool IsNoData(double value) const;

    const unsigned char* Cells = nullptr;
    const unsigned char* Header = nullptr;

    // The digit codes of offsets 24, 25, 26, 27, the ellipsoid and projection codes,
    // then the digits of offsets 28 and 29.
    int16_t Code24 = 2;
    int16_t Code25 = 1;
    int16_t CellType = kCellFloat;
    int16_t Code27 = 1;
    int16_t EllipsoidCode = 1;
    int16_t ProjectionCode = 1;
    int16_t NoDataDigit = 1;
    int16_t Code29 = 6;
    uint16_t Rows = 0;
    uint16_t Columns = 0;
    double NoDataValue = -32768.0;
    double CellSize = 0.0;
    double Kept20 = 0.0;
    double Kept52 = 0.0;
    double Kept48 = 0.0;
    double Kept56[8] = {};
    double GridX1 = 0.0;
    double GridY1 = 0.0;
    double GridX2 = 0.0;
    double GridY2 = 0.0;
    double AxialMeridian = 0.0;  // radians
    double Kept128 = 0.0;
    double Kept136 = 0.0;
    double Kept176[4] = {};
    double FrameX0 = 0.0;
    double FrameY0 = 0.0;
    double Rotation = 0.0;  // degrees
    unsigned char Kept232[8] = {};
    double RotationSin = 0.0;
    double RotationCos = 1.0;

    bool Mapped = true;
    std::string FileName;
    // The file, held for the window that shows the matrix (see THeldFile); set by that
    // window.
    std::shared_ptr<THeldFile> FileHold;

private:
    // Reads the fields of the 256 header bytes.
    void ParseHeader(const unsigned char* h);
    // Bytes of one cell of the parsed cell type; 0 for a type without cells.
    int CellBytes() const;

    std::unique_ptr<QFile> File;  // open while the matrix is mapped
    std::unique_ptr<unsigned char[]> OwnedHeader;
    std::unique_ptr<unsigned char[]> OwnedCells;
};
