#pragma once
// Shared by the targets that read F20S file sets: a passport written once into the
// scratch folder, and initial inputs made of a generated sample sheet's records, metric
// and semantics files joined the way fuzzsupport::Split takes them apart.

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "fuzzsupport.h"

namespace fuzzsupport {

// The passport of an empty sheet `base` with the suffix ("06" a digital map, "pc" a
// user map), written once per process; the same path on every call.
inline std::string WritePassportOnce(const std::string& base, const std::string& suffix) {
    fixtures::F20SSheetSpec spec;
    spec.Folder = ScratchFolder();
    spec.BaseName = base;
    spec.Suffix = suffix;
    return fixtures::WriteF20SSheet(spec).Passport;
}

// One initial input: the mode byte, then the sample sheet `name`'s three files joined.
inline std::string SampleSheetInput(char mode, const std::string& name, const std::string& suffix) {
    const std::string folder = ScratchFolder() + "/initial";
    std::filesystem::create_directories(folder);
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, name, 0.0, 0.0);
    spec.Suffix = suffix;
    const auto files = fixtures::WriteF20SSheet(spec);
    return std::string(1, mode) + Join({ReadFile(files.Records), ReadFile(files.Metric), ReadFile(files.Semantics)});
}

// Initial inputs of the region passport readers: passports of one, two, ... `count`
// sample sheets side by side (7.5' apart) in `folder`.
inline std::vector<std::string> RegionPassportInputs(const std::string& folder, int count) {
    std::vector<std::string> inputs;
    std::filesystem::create_directories(folder);
    std::vector<fixtures::F20SSheetSpec> sheets;
    for (int i = 0; i < count; ++i) {
        sheets.push_back(fixtures::SampleSheet(folder, "N370" + std::to_string(i + 1), 10000.0 * i, 0.0, 55.0,
                                               37.0 + 7.5 / 60.0 * i));
        const std::string rag = folder + "/r" + std::to_string(i) + ".rag";
        fixtures::WriteRegionPassport(rag, sheets);
        inputs.push_back(ReadFile(rag));
    }
    return inputs;
}

}  // namespace fuzzsupport
