// The legend file reader (".lgd" of a map window's text and picture items): any bytes
// give either records that make sense or nothing at all.

#include <cmath>
#include <string>
#include <vector>

#include "documents/legendfile.h"
#include "fuzzsupport.h"

namespace {

// Decodes arbitrary bytes as a legend and holds the reader to all or nothing: a negative result
// must come with an empty list, any other result must equal the number of records. Each record is
// then checked for a known kind and finite numbers. The starting inputs are made by the matching
// encoder, so they reach past the first format checks.
std::vector<std::string> SampleInputs() {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50));
    QVector<TLegendRecord> r(3);
    r[0].kind = TLegendRecord::PlainText;
    r[0].text = QStringLiteral("Высота 210");
    r[0].pos = QPointF(10, 20);
    r[1].kind = TLegendRecord::HtmlText;
    r[1].text = QStringLiteral("<b>Ока</b>");
    r[1].transform = QTransform().rotate(30);
    r[2].kind = TLegendRecord::Picture;
    r[2].image = image;
    r[2].ratio = 500.0;
    std::vector<std::string> inputs;
    // Encodes growing prefixes of the list: no records, then the plain text, then the HTML text
    // added, then the picture as well.
    for (int n = 0; n <= 3; ++n) {
        const QByteArray bytes = legendfile::Encode(r.mid(0, n));
        inputs.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::EnsureGui();
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QVector<TLegendRecord> records;
    const int n = legendfile::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &records);
    if (n < 0) {
        // Records decoded before the failure must not remain.
        if (!records.isEmpty()) __builtin_trap();
        return 0;
    }
    // Zero is a success here, with an empty list.
    if (records.size() != n) __builtin_trap();
    for (const TLegendRecord& r : records) {
        if (r.kind < 1 || r.kind > 3) __builtin_trap();
        if (!std::isfinite(r.pos.x()) || !std::isfinite(r.pos.y()) || !std::isfinite(r.ratio)) __builtin_trap();
    }
    return 0;
}
