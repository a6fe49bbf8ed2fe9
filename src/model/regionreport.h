#pragma once

#include <QFile>
#include <QString>

// A region's load report: "report_load.txt" in the region's folder, appended as UTF-8
// text a line at a time and flushed after every line, so that what was written
// survives a crash. Both loading and creating a region write to it.
class RegionReport {
public:
    explicit RegionReport(const QString& folder);
    bool IsOpen() const { return open_; }
    // Appends `line` and a line end; nothing when the file could not be opened.
    void Line(const QString& line);
    void Close();

private:
    QFile file_;
    bool open_ = false;
};
