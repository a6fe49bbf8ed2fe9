#pragma once

#include <QString>

#include <cstdio>

// A region's load report: "report_load.txt" in the region's folder, appended as UTF-8
// text a line at a time and flushed after every line, so that what was written
// survives a crash. Both loading and creating a region write to it, and so does the
// map window that draws a loaded map.
//
// A report that does not open is no failure (the load goes on without it, as in a
// folder that cannot be written), nor is one at whose name lies something that is no
// file (a folder, a pipe: never waited on). A line that opened but could not be written whole (a
// full disk) is: the report keeps why, writes nothing more, and its writer tells the
// user (WriteFailureText).
class RegionReport {
public:
    explicit RegionReport(const QString& folder);
    ~RegionReport();
    RegionReport(const RegionReport&) = delete;
    RegionReport& operator=(const RegionReport&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // Appends `line` and a line end; nothing when the file could not be opened or a
    // line failed before.
    void Line(const QString& line);
    void Close();

    // The report's path.
    const QString& Path() const { return path_; }
    // Whether a line could not be written whole, and the system's words for why.
    bool Failed() const { return failed_; }
    QString Reason() const;

private:
    QString path_;
    FILE* file_ = nullptr;
    int error_ = 0;
    bool failed_ = false;
};
