#pragma once
// Reads the labels.tsv that score-photo-gen writes beside its photos (header-only; the trainer and
// the benchmarks read it too).

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace steplog::photogen {

struct PhotoLabel {
    std::filesystem::path file;
    std::string tier;  // clean, typical, hard
    std::string path;  // camera, gallery
    std::string font;
    int width = 0;
    int height = 0;
    // perfects, greats, goods, bads, misses, max combo, score
    std::array<int, 7> values{};
    std::array<std::string, 8> texts;  // the eight lines as drawn
    std::array<int, 8> dimmedZeros{};
    bool rightAligned = true;
    // Whole-screen photos: the column's corners in the photo (x, y from the top row), top-left,
    // top-right, bottom-right, bottom-left.
    bool whole = false;
    std::array<double, 8> column{};
};

inline std::vector<std::string> SplitLabels(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) out.push_back(item);
    return out;
}

// The photos of one folder; lines that do not parse are skipped.
inline std::vector<PhotoLabel> ReadPhotoLabels(const std::filesystem::path& folder) {
    std::vector<PhotoLabel> labels;
    std::ifstream in(folder / "labels.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const auto f = SplitLabels(line, '\t');
        if (f.size() < 16) continue;
        PhotoLabel l;
        l.file = folder / f[0];
        l.tier = f[1];
        l.path = f[2];
        l.font = f[3];
        l.width = std::stoi(f[4]);
        l.height = std::stoi(f[5]);
        for (size_t k = 0; k < 7; ++k) l.values[k] = std::stoi(f[6 + k]);
        const auto texts = SplitLabels(f[13], ','), dims = SplitLabels(f[14], ',');
        if (texts.size() != 8 || dims.size() != 8) continue;
        for (size_t k = 0; k < 8; ++k) {
            l.texts[k] = texts[k];
            l.dimmedZeros[k] = std::stoi(dims[k]);
        }
        l.rightAligned = f[15] == "right";
        if (f.size() >= 18 && f[16] == "whole") {
            const auto corners = SplitLabels(f[17], ',');
            if (corners.size() != 8) continue;
            l.whole = true;
            for (size_t k = 0; k < 8; ++k) l.column[k] = std::stod(corners[k]);
        }
        labels.push_back(std::move(l));
    }
    return labels;
}

}  // namespace steplog::photogen
