/*
 * Wraps one AndroidOCR in coroutines that time a reading and pass its values and doubtful names to
 * a handler. Both Recognize overloads end in the same routine, while ReadPhoto reads the whole
 * photo in one go and yields a frame afterwards. The recognizer and the pictures passed by
 * reference must outlive the running task.
 */
#include "capture/CaptureRecognizer.h"

#include "recognition/AndroidOCR.h"

namespace steplog {

CaptureRecognizer::CaptureRecognizer() : ocr_(std::make_unique<AndroidOCR>()) {}
// Defined here because the header only forward-declares AndroidOCR, and unique_ptr needs the
// complete type to delete it.
CaptureRecognizer::~CaptureRecognizer() = default;

bool CaptureRecognizer::HasNetwork() const {
    return ocr_->HasNetwork();
}

int CaptureRecognizer::ValueIndexOfName(const std::string& name) {
    if (name == "score") return ResultValues::SCORE;
    if (name == "maxCombo") return ResultValues::MAX_COMBO;
    if (name == "misses") return ResultValues::MISSES;
    if (name == "bads") return ResultValues::BADS;
    if (name == "goods") return ResultValues::GOODS;
    if (name == "greats") return ResultValues::GREATS;
    if (name == "perfects") return ResultValues::PERFECTS;
    return -1;
}

Task CaptureRecognizer::Recognize(Picture& texture, OnRecognizedDelegate handler, bool shouldRotateTexture,
                                  bool debug) {
    return Recognize(texture, Input::Photo, std::move(handler), shouldRotateTexture, debug);
}

Task CaptureRecognizer::Recognize(Picture& texture, Input input, OnRecognizedDelegate handler,
                                  bool shouldRotateTexture, bool debug) {
    const auto start = std::chrono::steady_clock::now();
    // The values are handed on as soon as they are read; the routine then waits its frame.
    auto done = [&](const ResultValues& values) {
        // Set before the handler runs, so that LastMilliseconds already gives this reading's time
        // there, without the frame wait.
        lastMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (handler) handler(values, ocr_->DoubtfulNames());
    };
    // A strip is already upright, so shouldRotateTexture has no effect on this branch.
    if (input == Input::Strip)
        co_await ocr_->RecognizeStrip(texture, done, debug);
    else
        co_await ocr_->RecognizeWithNeuralNetwork(texture, done, shouldRotateTexture, debug);
}

Task CaptureRecognizer::ReadPhoto(const Picture& photo, PhotoPath path, OnRecognizedDelegate handler,
                                  Picture& strip, bool& readColumn) {
    const auto start = std::chrono::steady_clock::now();
    // The qualifier is needed: a plain ReadPhoto would find this member instead of the free
    // function.
    PhotoReading reading = steplog::ReadPhoto(*ocr_, photo, path, true);
    lastMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Both outputs are filled before the handler is called, so it can use them.
    strip = std::move(reading.strip);
    readColumn = reading.readColumn;
    if (handler) handler(reading.values, reading.doubtful);
    co_await NextFrame{};
}

}  // namespace steplog
