#pragma once
// Readers of the metadata delivered with satellite photos: ".Meta" text files and DIMAP
// ".DIM" files. Both name ground positions (latitude, longitude in degrees) of some
// image pixels; the photo binding dialog turns them into rows of its point table.
//
// The readers work on a state that the dialog hands in and takes back: the current point
// (which a missing tie point repeats), the datum code and the ground resolution.

#include <QIODevice>
#include <QString>
#include <vector>

// The most rows a reader gives: what one reference-point block holds.
constexpr int kPhotoMetaMaxRows = 250;

struct TPhotoMetaRow {
    double x = 0.0;  // image column
    double y = 0.0;  // image row, from the top
    double lat = 0.0;
    double lon = 0.0;
};

struct TPhotoMetaState {
    TPhotoMetaRow current;     // the current point, left as the reader's last value
    int ellipsoidCode = 1;     // 1 SK-42 (Krassowsky), 9 WGS-84
    double resolution = 30.0;  // metres per pixel
    std::vector<TPhotoMetaRow> rows;
};

// ".Meta": the lines after the first "T_DATA_TARGET" line; the last "TiePoint_1".."TiePoint_4"
// lines give four rows (a missing or short one repeats the current point), "Ground_Resolution"
// with more than three tokens the resolution. The datum is always SK-42.
void ReadMetaText(QIODevice& in, TPhotoMetaState& state);

// DIMAP, read line by line with every tag at the start of its line (leading blanks passed
// over): "WGS 84" in the name of the first "Horizontal_CS" of "Coordinate_Reference_System"
// makes the datum WGS-84 (9), any other name or none SK-42 (1); each "Vertex" and
// "Scene_Center" of "Dataset_Frame" whose lines give exactly four of FRAME_LON, FRAME_LAT,
// FRAME_ROW and FRAME_COL (the value between the tags of one line) gives a row, WGS-84
// positions shifted to SK-42. `in` must be able to seek back to its start.
void ReadDimapText(QIODevice& in, TPhotoMetaState& state);

// The same on files: 0 read; -1 the file does not open, or is no regular file (state
// unchanged).
int ReadMetaFileInto(const QString& path, TPhotoMetaState& state);
int ReadDimapFileInto(const QString& path, TPhotoMetaState& state);

// A number as the readers take it: text that is no finite number gives 0.
double PhotoMetaNumber(const QString& text);
