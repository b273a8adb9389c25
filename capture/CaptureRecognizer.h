#pragma once
// The score-screen recognizer as the capture panels use it: one per panel, loaded once, reading a
// copy of the shot or cut-out and answering with the values and the names of the values it is
// not sure of ("perfects", "greats", "goods", "bads", "misses", "maxCombo", "score").

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/ColumnReading.h"
#include "platform/base/Task.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

class AndroidOCR;

using OnRecognizedDelegate =
    std::function<void(const ResultValues& values, const std::vector<std::string>& doubtful)>;

class CaptureRecognizer {
public:
    // Loads the digit network from the resources; without it HasNetwork is false (logged).
    CaptureRecognizer();
    ~CaptureRecognizer();

    bool HasNetwork() const;
    // What the recognizer is given: a photo or cut-out whose central strip it cuts, or a strip
    // already cut (the column finder's, 400 pixels high).
    enum class Input { Photo, Strip };
    // The recognition routine on `texture` (consumed: it holds the prepared strip afterwards);
    // `handler` is called once the values are read.
    Task Recognize(Picture& texture, OnRecognizedDelegate handler, bool shouldRotateTexture, bool debug);
    Task Recognize(Picture& texture, Input input, OnRecognizedDelegate handler, bool shouldRotateTexture,
                   bool debug);
    // A whole photo read as recognize --find reads it (ReadPhoto): the found column, or the
    // central strip. `strip` receives the strip read (prepared); `readColumn` whether the column's
    // reading was kept.
    Task ReadPhoto(const Picture& photo, PhotoPath path, OnRecognizedDelegate handler, Picture& strip,
                   bool& readColumn);
    // How long the last recognition itself took.
    double LastMilliseconds() const { return lastMs_; }

    // The field index of ResultValues for a doubtful name, -1 for an unknown name.
    static int ValueIndexOfName(const std::string& name);

private:
    std::unique_ptr<AndroidOCR> ocr_;
    double lastMs_ = 0;
};

}  // namespace steplog
