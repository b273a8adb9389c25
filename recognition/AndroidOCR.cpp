#include "recognition/AndroidOCR.h"

#include <chrono>
#include <cmath>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "recognition/TextureTools.h"

namespace steplog {

AndroidOCR::AndroidOCR() : AndroidOCR(ResourcesDirectory() / NETWORK_FILE) {}

AndroidOCR::AndroidOCR(const std::filesystem::path& networkFile) {
    LoadNetwork(networkFile);
}

AndroidOCR::AndroidOCR(NeuralNetwork::NeuralNet net)
    : neuralNetwork(std::move(net)), flatNetwork(*neuralNetwork) {}

void AndroidOCR::LoadNetwork(const std::filesystem::path& file) {
    LogInfo("OCR Loading neural network");
    auto fail = [&](std::string why) {
        loadError_ = fmt::format("the digit network \"{}\" cannot be used: {}", file.string(), why);
        LogError("OCR: {0}; recognition reads no values", loadError_);
    };
    auto text = ReadFile(file, 64u * 1024 * 1024);
    if (!text) return fail("the file cannot be read");
    auto json = ReadJson(*text);
    if (!json) return fail("the file is not valid JSON");
    std::string why;
    auto backup = NeuralNetwork::JsonNetBackup::FromJson(*json.value, &why);
    if (!backup) return fail(why);
    if (!why.empty()) return fail(why);
    if (!backup->CanCreate(&why)) return fail(why);
    if (backup->InputSize != NETWORK_INPUTS || backup->OutputSize != 10)
        return fail(fmt::format("it has {} inputs and {} outputs, not {} and 10", backup->InputSize,
                                backup->OutputSize, NETWORK_INPUTS));
    neuralNetwork = backup->CreateNeuralNet();
    if (!neuralNetwork) return fail("the network cannot be built");
    flatNetwork = NeuralNetwork::FlatNet(*neuralNetwork);
}

int AndroidOCR::ParseDigits(const std::string& digits) {
    if (digits.empty() || digits.size() > 10) return -1;
    long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v > 2147483647LL ? -1 : static_cast<int>(v);
}

bool AndroidOCR::PrepareTexture(Picture& texture, bool shouldRotateTexture) {
    if (!CutStrip(texture, shouldRotateTexture)) return false;
    TextureTools::SmoothBrightnessCutoff(texture, 140);
    TextureTools::Blur(texture, 2);
    TextureTools::AdaptiveContrasting(texture, 2);
    return true;
}

bool AndroidOCR::CutStrip(Picture& texture, bool shouldRotateTexture) {
    // The strip is cut from the turned picture and shrunk; reading only the pixels the shrinking
    // needs gives the same picture as turning, cutting and scaling the whole photo.
    const int w = shouldRotateTexture ? texture.height() : texture.width();
    const int h = shouldRotateTexture ? texture.width() : texture.height();
    const int stripHeight = static_cast<int>(std::nearbyint(static_cast<float>(h) * 0.9f));
    const int stripWidth = stripHeight * 3 / 7;
    const int left = static_cast<int>(std::nearbyint(static_cast<float>(w - stripWidth) * 0.5f));
    const int bottom = static_cast<int>(std::nearbyint(static_cast<float>(h - stripHeight) * 0.5f));
    if (stripWidth < 2 || stripHeight < 2 || left < 0) {
        LogError("OCR: a {0}x{1} picture is too small or too narrow for the strip", w, h);
        return false;
    }
    return TextureTools::CutAndScale(texture, shouldRotateTexture, left, bottom, stripWidth, stripHeight,
                                     400);
}

Words AndroidOCR::FindWords(Picture& texture) {
    Words words = FindWordsByBlobsSearch(texture, false);
    if (words.size() <= 7) FindExtraWordsInGrid(words, texture);
    return words;
}

std::vector<double> AndroidOCR::DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch) {
    CharBox b = box;
    if (b.X > 0 && b.Y > 0 && b.X + b.Width < prepared.width() && b.Y + b.Height < prepared.height())
        b = {b.X - 1, b.Y - 1, b.Width + 2, b.Height + 2};
    if (b.Width < 1 || b.Height < 2 || !prepared.ContainsBlock(b.X, b.Y, b.Width, b.Height)) {
        LogError("OCR: box {0} cannot be read from the {1}x{2} picture", b.ToString(), prepared.width(),
                 prepared.height());
        return {};
    }
    int imageWidth = b.Width, offset = 0;
    const float ratio = static_cast<float>(b.Width) / static_cast<float>(b.Height);
    if (static_cast<float>(numberWidth) * 0.75f / static_cast<float>(numberHeight) > ratio) {
        const float fw = static_cast<float>(b.Height * numberWidth) / static_cast<float>(numberHeight);
        imageWidth = static_cast<int>(fw);
        offset = static_cast<int>(fw - static_cast<float>(b.Width)) / 2;
    }
    scratch.Resize(imageWidth, b.Height);
    const Rgba8 black{0, 0, 0, 255};
    for (int y = 0; y < b.Height; ++y) {
        for (int x = 0; x < imageWidth; ++x) {
            const int sx = x - offset;
            scratch.SetPixel32(x, y,
                               sx >= 0 && sx < b.Width ? prepared.GetPixel32(b.X + sx, b.Y + y) : black);
        }
    }
    if (!TextureTools::BilinearThreadedScale(scratch, numberWidth, numberHeight)) return {};
    std::vector<double> input(static_cast<size_t>(NETWORK_INPUTS));
    const auto& px = scratch.Pixels32();
    for (size_t i = 0; i < input.size(); ++i) {
        const Color c = ToColor(px[i]);
        input[i] = static_cast<double>(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
    }
    return input;
}

int AndroidOCR::RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch) {
    if (!neuralNetwork) return -1;
    const std::vector<double> input = DigitInput(prepared, box, scratch);
    if (input.empty()) return -1;
    const std::vector<double> outputs = flatNetwork.Compute(input);
    int best = 0;
    for (size_t i = 1; i < outputs.size(); ++i)
        if (outputs[i] > outputs[static_cast<size_t>(best)]) best = static_cast<int>(i);
    return best;
}

std::vector<int> AndroidOCR::RecognizeNumbers(const Words& words, Picture& texture, bool debug) {
    Picture scratch;
    std::vector<int> numbers;
    const size_t lines = std::min<size_t>(words.size(), 7);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        for (size_t j = 0; j < word.size(); ++j)
            LogInfo("RecognizeNumbers boxes  line {0} item {1}/{2}  = {3}", i, j + 1, word.size(),
                    word[j].ToString());
        std::string digits;
        bool readable = true;
        for (const CharBox& box : word) {
            const int digit = RecognizeDigit(texture, box, scratch);
            if (digit < 0)
                readable = false;
            else
                digits += static_cast<char>('0' + digit);
        }
        numbers.push_back(readable ? ParseDigits(digits) : -1);
        if (debug)
            for (const CharBox& box : word)
                TextureTools::DrawRect(texture, box.X, box.Y, box.Width, box.Height, Color(0, 1, 0, 1));
    }
    while (numbers.size() <= 7) numbers.push_back(-1);
    return numbers;
}

Task AndroidOCR::RecognizeWithNeuralNetwork(Picture& texture, OnResultDelegate handler,
                                            bool shouldRotateTexture, bool debug) {
    LogInfo("OCR Recognize start, Texture size {0}x{1}", texture.width(), texture.height());
    std::vector<int> numbers(8, -1);
    if (!neuralNetwork) {
        LogError("OCR: no digit network; every value stays unknown");
    } else if (PrepareTexture(texture, shouldRotateTexture)) {
        const Words words = FindWords(texture);
        numbers = RecognizeNumbers(words, texture, debug);
    }
    result_.set_perfects(numbers[0]);
    result_.set_greats(numbers[1]);
    result_.set_goods(numbers[2]);
    result_.set_bads(numbers[3]);
    result_.set_misses(numbers[4]);
    result_.set_maxCombo(numbers[5]);
    result_.set_score(numbers[6]);
    if (handler) handler(result_);
    co_await NextFrame{};
}

}  // namespace steplog
