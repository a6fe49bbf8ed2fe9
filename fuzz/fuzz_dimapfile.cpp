// The DIMAP reader of photo metadata: the datum and the frame vertices, read line by line.

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "raster/photometa.h"

namespace {

// Runs the DIMAP reader over an in-memory buffer and checks the state it leaves, whether or not
// the text made sense. The row count must stay within its cap, the ellipsoid code must be one of
// two values, and every row must hold finite coordinates. The samples pair a well-formed document
// with broken ones.
std::vector<std::string> SampleInputs() {
    const std::string vertex =
        "  <Vertex>\n    <FRAME_LON>37.5</FRAME_LON>\n    <FRAME_LAT>55.8</FRAME_LAT>\n"
        "    <FRAME_ROW>1</FRAME_ROW>\n    <FRAME_COL>1</FRAME_COL>\n  </Vertex>\n";
    const std::string head =
        "<?xml version=\"1.0\"?>\n<Dimap_Document>\n<Coordinate_Reference_System>\n<Horizontal_CS>\n"
        "<HORIZONTAL_CS_NAME>WGS 84</HORIZONTAL_CS_NAME>\n</Horizontal_CS>\n</Coordinate_Reference_System>\n";
    // The second sample has a longitude that is no number, then one beyond the range of a double,
    // and stops with its outer elements open; the third declares an entity and has an empty
    // vertex.
    return {head + "<Dataset_Frame>\n" + vertex + vertex +
                "<Scene_Center><FRAME_LON>37.6</FRAME_LON><FRAME_LAT>55.7</FRAME_LAT><FRAME_ROW>3</FRAME_ROW>"
                "<FRAME_COL>4</FRAME_COL></Scene_Center>\n</Dataset_Frame>\n</Dimap_Document>\n",
            head + "<Dataset_Frame><Vertex><FRAME_LON>x</FRAME_LON><FRAME_LON>1e999</FRAME_LON></Vertex>",
            "<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;<Dataset_Frame><Vertex/></Dataset_Frame></d>"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // QBuffer keeps a pointer to bytes, which therefore has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TPhotoMetaState state;
    ReadDimapText(buffer, state);
    if (state.rows.size() > size_t(kPhotoMetaMaxRows)) __builtin_trap();
    // Input that names no datum must satisfy this too.
    if (state.ellipsoidCode != 1 && state.ellipsoidCode != 9) __builtin_trap();
    for (const TPhotoMetaRow& r : state.rows)
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) __builtin_trap();
    return 0;
}
