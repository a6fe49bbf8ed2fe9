#include "model/regionreport.h"

RegionReport::RegionReport(const QString& folder) : file_(folder + "/report_load.txt") {
    open_ = file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void RegionReport::Line(const QString& line) {
    if (!open_) return;
    file_.write((line + '\n').toUtf8());
    file_.flush();
}

void RegionReport::Close() {
    if (open_) file_.close();
    open_ = false;
}
