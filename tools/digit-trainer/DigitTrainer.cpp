// digit-trainer: builds the digit network file from generated score-screen photos.
//
//   digit-trainer extract --photos DIR --out SAMPLES [--shard K/N]
//       Runs the recognizer's own preparation, box search and grid on every photo of DIR (made by
//       score-photo-gen) and keeps the digit images of the lines whose boxes can be matched to the
//       true text: a line counts when all eight lines were found and its box count equals its
//       drawn length, or its length less some of the dimmed padding zeros (which the brightness
//       cut-off may erase). Each sample is the digit and its 736 network inputs, stored at 8 bits.
//   digit-trainer train --samples FILE[,FILE...] --out NETWORK.json [--hidden 64] [--epochs 40]
//       [--seed 1] [--lr 0.5] [--batch 32] [--threads N] [--val FILE]
//       Mini-batch gradient descent with momentum on a 736-hidden-10 sigmoid network with
//       cross-entropy at the outputs; deterministic for a seed and thread count. The file written
//       is read back through the recognizer's loader and its accuracy on --val is printed.
//   digit-trainer eval --photos DIR --network NETWORK.json
//       Per tier: values exactly right and photos with all seven right.
//   digit-trainer dump --photo FILE --out PNG [--upright] [--network NETWORK.json]
//       The prepared strip with the boxes read (green) and the boxes the grid added (red).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "recognition/NeuralNet.h"
#include "tools/score-photo-gen/PhotoLabels.h"
#include "tools/score-photo-gen/ScreenRenderer.h"

using namespace steplog;

namespace {

// Fixes the length of a sample record (one label byte and this many input bytes), so sample files
// have to be extracted again when the recognizer's grid size changes.
constexpr int INPUTS = AndroidOCR::NETWORK_INPUTS;
constexpr int OUTPUTS = 10;
// Fills the first four bytes of a sample file; ReadSamples steps over them to reach the first
// record.
constexpr uint32_t MAGIC = 0x53444731;  // "SDG1"

// Options by name, without the leading dashes. A missing option gives the caller's default, so
// each command keeps its own defaults where it reads them.
struct Args {
    std::map<std::string, std::string> values;
    std::string Get(const std::string& k, const std::string& d = "") const {
        auto it = values.find(k);
        return it == values.end() ? d : it->second;
    }
    bool Has(const std::string& k) const { return values.count(k) > 0; }
};

// Turns "--hidden 64 --verbose" into hidden = "64" and verbose = "1". A word that neither starts
// with two dashes nor follows an option is skipped, and a repeated option keeps its last value.
Args ParseArgs(int argc, char** argv, int from) {
    Args a;
    for (int i = from; i < argc; ++i) {
        std::string k = argv[i];
        if (k.rfind("--", 0) != 0) continue;
        k = k.substr(2);
        // The next word is a value unless it starts with two dashes itself, so a negative number
        // such as -1 is still taken as a value.
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            a.values[k] = argv[++i];
        else
            a.values[k] = "1";
    }
    return a;
}

// --- extract

int Extract(const Args& args) {
    const std::filesystem::path photos = args.Get("photos");
    const std::string out = args.Get("out");
    int shard = 0, shards = 1;
    // K counts from 0, so four shards are 0/4 to 3/4. Without the option the pair stays 0/1, which
    // takes every photo.
    if (args.Has("shard")) std::sscanf(args.Get("shard").c_str(), "%d/%d", &shard, &shards);
    auto labels = photogen::ReadPhotoLabels(photos);
    std::ofstream file(out, std::ios::binary);
    uint32_t magic = MAGIC;
    file.write(reinterpret_cast<const char*>(&magic), 4);
    long samples = 0, usedLines = 0, lines = 0, photosUsed = 0;
    Picture scratch;
    for (size_t n = 0; n < labels.size(); ++n) {
        // Photos are dealt out by their place in the label list: with four shards, photo 5 goes to
        // shard 1. The shards don't overlap as long as they all read the same list.
        if (static_cast<int>(n % static_cast<size_t>(shards)) != shard) continue;
        const auto& l = labels[n];
        auto photo = LoadPicture(l.file);
        if (!photo) continue;
        // The digit images of both readings: the first's preparation and search, and the second's.
        for (int readingN = 0; readingN < 2; ++readingN) {
            // Each reading gets its own copy of the loaded photo, because the preparation works on
            // the picture it is handed.
            std::optional<Picture> picture = *photo;
            Words words;
            if (readingN == 0) {
                // This continue moves on to the second reading, not to the next photo, so a photo
                // whose first preparation fails can still give samples.
                if (!AndroidOCR::PrepareTexture(*picture, l.path == "camera")) continue;
                words = AndroidOCR::FindWords(*picture);
            } else {
                if (!AndroidOCR::CutStrip(*picture, l.path == "camera")) continue;
                PrepareStage::PrepareSecondReading(*picture);
                words = SecondReadingStage::FindWords(*picture);
            }
            // Counted per reading, after its preparation succeeded: one photo adds up to 16 lines
            // here and up to 2 to photosUsed.
            lines += 8;
            if (words.size() != 8) continue;
            ++photosUsed;
            for (size_t i = 0; i < 8; ++i) {
                const std::string& text = l.texts[i];
                const int n2 = static_cast<int>(words[i].size());
                const int len = static_cast<int>(text.size());
                // With the text "0012" and two dimmed zeros, 2, 3 or 4 boxes are accepted. Five
                // would mean a false box and one a lost digit, and either would put wrong labels
                // on the images.
                if (n2 > len || n2 < len - l.dimmedZeros[i] || n2 == 0) continue;
                // Missing boxes are taken to be the leading zeros, so the text is matched from its
                // right end: 3 boxes for "0012" are labelled 0, 1, 2.
                const std::string digits = text.substr(static_cast<size_t>(len - n2));
                ++usedLines;
                for (int j = 0; j < n2; ++j) {
                    const std::vector<double> input =
                        AndroidOCR::DigitInput(*picture, words[i][static_cast<size_t>(j)], scratch);
                    // Only this digit is dropped; j still advances, so the labels of the digits
                    // after it stay in step with their boxes.
                    if (input.empty()) continue;
                    uint8_t record[1 + INPUTS];
                    record[0] = static_cast<uint8_t>(digits[static_cast<size_t>(j)] - '0');
                    // Rounds to the nearest of 256 steps: 0.5 becomes 128, and 1.0 gives 255.5,
                    // which the clamp brings back to 255 before the cast to a byte.
                    for (int k = 0; k < INPUTS; ++k)
                        record[1 + k] = static_cast<uint8_t>(
                            std::clamp(input[static_cast<size_t>(k)] * 255.0 + 0.5, 0.0, 255.0));
                    file.write(reinterpret_cast<const char*>(record), sizeof record);
                    ++samples;
                }
            }
        }
    }
    std::fprintf(stderr,
                 "extract %s shard %d/%d: %ld photos with 8 lines, %ld of %ld lines used, %ld samples\n",
                 photos.string().c_str(), shard, shards, photosUsed, usedLines, lines, samples);
    return 0;
}

// Two parallel arrays: the inputs of sample n start at n * INPUTS and its digit is labels[n].
// Whatever appends to one must append to the other.
struct Samples {
    std::vector<uint8_t> labels;
    std::vector<float> inputs;  // INPUTS per sample
    size_t size() const { return labels.size(); }
};

// Appends the samples of each file in the comma-separated list to s. It stops at the first file
// that can't be read, and s then still holds the samples of the files before it.
bool ReadSamples(const std::string& files, Samples& s) {
    for (const auto& f : photogen::SplitLabels(files, ',')) {
        auto bytes = ReadFile(f);
        if (!bytes || bytes->size() < 4) return false;
        const size_t record = 1 + INPUTS;
        // Whole records only: the division drops an incomplete record at the end of a file.
        const size_t n = (bytes->size() - 4) / record;
        for (size_t i = 0; i < n; ++i) {
            const auto* r = reinterpret_cast<const uint8_t*>(bytes->data() + 4 + i * record);
            s.labels.push_back(r[0]);
            for (int k = 0; k < INPUTS; ++k) s.inputs.push_back(r[1 + k] / 255.0f);
        }
    }
    return true;
}

// --- train

struct Net {
    // The arrays below are sized from this, so it has to be set before they are filled.
    int hidden = 64;
    // The weights leaving one source neuron lie next to each other. Forward and the gradient code
    // rely on this to skip a zero input as one row, and NetworkJson writes the arrays in this same
    // order.
    std::vector<float> w1, b1, w2, b2;  // w1[i * hidden + j], w2[j * OUTPUTS + k]
};

// Its slope can be had from its result y as y * (1 - y), which is how Train computes the hidden
// layer's gradient without calling exp again.
float Sig(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

// The caller provides room for net.hidden values in h and OUTPUTS in o. The hidden activations
// stay in h, where Train's backward pass needs them. The net is only read, so several threads may
// run this on it at once.
void Forward(const Net& net, const float* x, float* h, float* o) {
    const int H = net.hidden;
    for (int j = 0; j < H; ++j) h[j] = net.b1[static_cast<size_t>(j)];
    for (int i = 0; i < INPUTS; ++i) {
        const float xi = x[i];
        // A zero input adds nothing to any hidden sum, so its whole row of weights can be passed
        // over.
        if (xi == 0.0f) continue;
        const float* w = net.w1.data() + static_cast<size_t>(i) * H;
        for (int j = 0; j < H; ++j) h[j] += xi * w[j];
    }
    // The sums must be complete before the sigmoid is applied, and the output layer below needs
    // the results, not the raw sums.
    for (int j = 0; j < H; ++j) h[j] = Sig(h[j]);
    for (int k = 0; k < OUTPUTS; ++k) o[k] = net.b2[static_cast<size_t>(k)];
    for (int j = 0; j < H; ++j)
        for (int k = 0; k < OUTPUTS; ++k) o[k] += h[j] * net.w2[static_cast<size_t>(j) * OUTPUTS + k];
    for (int k = 0; k < OUTPUTS; ++k) o[k] = Sig(o[k]);
}

// Gives a share from 0 to 1, and 0 for an empty set, which is what the epoch lines show when no
// validation file is given.
double Accuracy(const Net& net, const Samples& s) {
    if (s.size() == 0) return 0;
    std::vector<float> h(static_cast<size_t>(net.hidden));
    float o[OUTPUTS];
    size_t right = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        Forward(net, s.inputs.data() + n * INPUTS, h.data(), o);
        // The strongest output is the digit read; on a tie max_element gives the first, so the
        // lower digit wins.
        const int best = static_cast<int>(std::max_element(o, o + OUTPUTS) - o);
        right += best == s.labels[n];
    }
    return static_cast<double>(right) / static_cast<double>(s.size());
}

// With 64 hidden neurons this writes 736 * 64 + 64 * 10 = 47744 weights and 736 + 64 + 10 = 810
// biases. Nothing marks where one layer ends, so a reader has to work that out from the three
// sizes.
std::string NetworkJson(const Net& net) {
    // The file form: biases of every neuron in layer order (inputs too), weights per source neuron.
    std::string out = fmt::format(
        "{{\n  \"InputSize\": {},\n  \"HiddenSize\": {},\n  \"OutputSize\": {},\n"
        "  \"NumHiddenLayers\": 1,\n  \"FlatWeightsArray\": [",
        INPUTS, net.hidden, OUTPUTS);
    bool first = true;
    auto put = [&](float v) {
        if (!first) out += ",";
        first = false;
        // Six significant digits round the weights a little, so the network that is loaded back
        // can differ slightly from the one in memory.
        out += fmt::format("{:.6g}", v);
    };
    for (float v : net.w1) put(v);
    for (float v : net.w2) put(v);
    out += "],\n  \"FlatBiasesArray\": [";
    // Starts the second array afresh; otherwise it would open with a comma and the file would not
    // be valid JSON.
    first = true;
    // The input neurons have no bias in Net, but the file form has a place for each, so zeros keep
    // the later biases at their positions.
    for (int i = 0; i < INPUTS; ++i) put(0.0f);
    for (float v : net.b1) put(v);
    for (float v : net.b2) put(v);
    out += "]\n}\n";
    return out;
}

// A digit image drawn anew for one step: a small random affine change (width, height, shear, turn,
// shift) and a thicker or thinner stroke, so the network learns the digits' shapes rather than the
// training faces. The draw depends only on the seed, the epoch and the sample, never on the thread.
void Augment(const float* in, float* out, uint64_t seed, int epoch, size_t sample) {
    // W * H has to equal INPUTS, since the buffers hold INPUTS values and are indexed by row and
    // column.
    constexpr int W = AndroidOCR::numberWidth, H = AndroidOCR::numberHeight;
    // The epoch is part of the seed, so the same sample is drawn differently in each epoch, yet
    // identically when the run is repeated.
    photogen::Rng rng(seed ^ (static_cast<uint64_t>(epoch) << 40) ^
                      (static_cast<uint64_t>(sample) * 0x9E3779B1ULL));
    // The order of these draws is part of the result: moving or adding one changes every image
    // made from a given seed.
    const double sx = rng.Uniform(0.85, 1.15), sy = rng.Uniform(0.92, 1.05), shear = rng.Uniform(-0.15, 0.15);
    const double turn = rng.Uniform(-0.06, 0.06), dx = rng.Uniform(-1.0, 1.0), dy = rng.Uniform(-0.8, 0.8);
    const double c = std::cos(turn), sn = std::sin(turn);
    // Pixel centres lie on whole numbers from 0 to W - 1, so a width of 8 has its centre at 3.5.
    const double cx = (W - 1) * 0.5, cy = (H - 1) * 0.5;
    float warped[INPUTS];
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The source of an output pixel: the inverse of scale, shear and turn about the centre.
            const double u = x - cx - dx, v = y - cy - dy;
            const double ru = c * u + sn * v, rv = -sn * u + c * v;
            // Walking the output and looking up its source leaves no holes. With sx = 1.1 and
            // nothing else changed, the pixel 5.5 right of the centre reads the input 5 right of
            // it, so the digit gets 10% wider.
            const double px = (ru - shear * rv) / sx + cx, py = rv / sy + cy;
            // Floor rather than a plain cast, because px can be negative: -0.3 has to give cell -1
            // with fraction 0.7, where a cast would give cell 0 with fraction -0.3.
            const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
            const double fx = px - x0, fy = py - y0;
            auto at = [&](int xx, int yy) {
                return xx < 0 || yy < 0 || xx >= W || yy >= H ? 0.0 : static_cast<double>(in[yy * W + xx]);
            };
            // Blends the four surrounding pixels by distance. The four weights add up to 1, so
            // inputs between 0 and 1 stay in that range.
            warped[y * W + x] =
                static_cast<float>((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                   (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy);
        }
    }
    // Stroke weight: part of the way to the 3x3 maximum (bolder) or minimum (lighter).
    const double weight = rng.Chance(0.4) ? rng.Uniform(-0.5, 0.7) : 0.0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float v = warped[y * W + x];
            if (weight == 0.0) {
                out[y * W + x] = v;
                continue;
            }
            float e = v;
            // The neighbourhood is cut off at the image border, so an edge pixel is compared with
            // real neighbours only. It reads warped and writes out, so pixels already changed
            // don't affect the next ones.
            for (int j = std::max(0, y - 1); j <= std::min(H - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(W - 1, x + 1); ++i)
                    e = weight > 0 ? std::max(e, warped[j * W + i]) : std::min(e, warped[j * W + i]);
            // With weight 0.7, a pixel of 0.2 beside one of 1.0 becomes 0.2 + 0.7 * 0.8 = 0.76.
            // With weight -0.5, a pixel of 0.8 beside one of 0.2 becomes 0.5.
            out[y * W + x] = static_cast<float>(v + std::fabs(weight) * (e - v));
        }
    }
}

// Each batch runs in two phases: the threads first compute gradients against an unchanged net,
// then, after all have joined, the weights are updated. It needs at least one thread, as the
// calling thread uses grads[0], and a batch of at least 1, or the batch loop would not advance.
int Train(const Args& args) {
    Samples train, val;
    if (!ReadSamples(args.Get("samples"), train) || train.size() == 0) {
        std::fprintf(stderr, "digit-trainer: no samples\n");
        return 1;
    }
    if (args.Has("val")) ReadSamples(args.Get("val"), val);
    Net net;
    net.hidden = std::stoi(args.Get("hidden", "64"));
    const int epochs = std::stoi(args.Get("epochs", "40"));
    const int batch = std::stoi(args.Get("batch", "32"));
    const float lr0 = std::stof(args.Get("lr", "0.5"));
    // Part of the recipe, not only of the speed: it decides which samples are summed together, and
    // float sums depend on their grouping.
    const int threads = std::stoi(args.Get("threads", "8"));
    const uint64_t seed = std::stoull(args.Get("seed", "1"));
    // The share of training steps that see a sample drawn anew (Augment); 0 trains on the images
    // as extracted.
    const double augment = std::stod(args.Get("augment", "0"));
    const int H = net.hidden;
    // Draws the starting weights and every epoch's shuffle, on the calling thread only, so its
    // sequence does not depend on thread timing.
    photogen::Rng rng(seed);
    // Limits for the starting weights, smaller for wider layers so the sums don't begin in the
    // sigmoid's flat ends. For 736 and 64 neurons it is sqrt(6 / 800), about 0.087.
    const float a1 = std::sqrt(6.0f / (INPUTS + H)), a2 = std::sqrt(6.0f / (H + OUTPUTS));
    net.w1.resize(static_cast<size_t>(INPUTS) * H);
    for (auto& w : net.w1) w = static_cast<float>(rng.Uniform(-a1, a1));
    net.b1.assign(static_cast<size_t>(H), 0.0f);
    net.w2.resize(static_cast<size_t>(H) * OUTPUTS);
    for (auto& w : net.w2) w = static_cast<float>(rng.Uniform(-a2, a2));
    net.b2.assign(OUTPUTS, 0.0f);
    // The momentum of each weight. It starts at zero and carries over from batch to batch and from
    // epoch to epoch.
    std::vector<float> v1(net.w1.size()), vb1(net.b1.size()), v2(net.w2.size()), vb2(net.b2.size());
    std::vector<size_t> order(train.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // One per thread, so no locking is needed. The first four mirror the arrays of Net; h, dh and
    // x are working space for one sample.
    struct Grad {
        std::vector<float> w1, b1, w2, b2, h, dh, x;
    };
    std::vector<Grad> grads(static_cast<size_t>(threads));
    for (auto& g : grads) {
        g.w1.resize(net.w1.size());
        g.b1.resize(net.b1.size());
        g.w2.resize(net.w2.size());
        g.b2.resize(net.b2.size());
        g.h.resize(static_cast<size_t>(H));
        g.dh.resize(static_cast<size_t>(H));
        g.x.resize(static_cast<size_t>(INPUTS));
    }
    const auto start = std::chrono::steady_clock::now();
    std::fprintf(stderr,
                 "train: %zu samples, %zu validation, 736-%d-10, %d epochs, batch %d, lr %.3f, seed %llu, "
                 "augment %.2f\n",
                 train.size(), val.size(), H, epochs, batch, lr0, static_cast<unsigned long long>(seed),
                 augment);
    const float momentum = 0.9f;
    for (int epoch = 0; epoch < epochs; ++epoch) {
        // Shuffles the indices, not the samples. Each epoch goes on from the previous order, so a
        // run can't be resumed midway from the seed alone.
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<size_t>(rng.Next() % i)]);
        // Falls along half a cosine: with lr 0.5 and 40 epochs it is 0.5 at first, 0.25 at epoch
        // 20 and about 0.0008 in the last.
        const float lr = lr0 * 0.5f * (1.0f + std::cos(3.14159265f * epoch / epochs));
        double loss = 0;
        for (size_t b0 = 0; b0 < order.size(); b0 += static_cast<size_t>(batch)) {
            const size_t b1 = std::min(order.size(), b0 + static_cast<size_t>(batch));
            std::vector<double> losses(static_cast<size_t>(threads), 0.0);
            // Thread t takes every threads-th sample of the batch, starting at t; 8 threads share
            // a batch of 32 as 4 samples each.
            auto work = [&](int t) {
                Grad& g = grads[static_cast<size_t>(t)];
                // Clearing comes before the sample loop, so a thread that gets no sample in a
                // short last batch still adds zeros and not its previous gradients.
                std::fill(g.w1.begin(), g.w1.end(), 0.0f);
                std::fill(g.b1.begin(), g.b1.end(), 0.0f);
                std::fill(g.w2.begin(), g.w2.end(), 0.0f);
                std::fill(g.b2.begin(), g.b2.end(), 0.0f);
                for (size_t n = b0 + static_cast<size_t>(t); n < b1; n += static_cast<size_t>(threads)) {
                    const size_t s = order[n];
                    const float* x = train.inputs.data() + s * INPUTS;
                    if (augment > 0) {
                        // Seeded from the epoch and the sample, so whether a sample is redrawn
                        // does not depend on the thread that handles it.
                        photogen::Rng pick(seed + 0x51ED27ULL * static_cast<uint64_t>(epoch + 1) + s);
                        if (pick.Chance(augment)) {
                            Augment(x, g.x.data(), seed, epoch, s);
                            x = g.x.data();
                        }
                    }
                    float o[OUTPUTS];
                    Forward(net, x, g.h.data(), o);
                    float d[OUTPUTS];
                    for (int k = 0; k < OUTPUTS; ++k) {
                        const float t2 = k == train.labels[s] ? 1.0f : 0.0f;
                        // The sigmoid's slope cancels against the cross-entropy's, which leaves
                        // the plain difference: an output of 0.8 for the right digit gives -0.2.
                        d[k] = o[k] - t2;  // cross-entropy through the sigmoid
                        // Used for the report only. The floor of 1e-7 keeps the logarithm finite,
                        // at about 16 per output at worst.
                        losses[static_cast<size_t>(t)] -=
                            t2 > 0 ? std::log(std::max(o[k], 1e-7f)) : std::log(std::max(1 - o[k], 1e-7f));
                        g.b2[static_cast<size_t>(k)] += d[k];
                    }
                    for (int j = 0; j < H; ++j) {
                        float sum = 0;
                        for (int k = 0; k < OUTPUTS; ++k) {
                            g.w2[static_cast<size_t>(j) * OUTPUTS + k] += g.h[static_cast<size_t>(j)] * d[k];
                            sum += net.w2[static_cast<size_t>(j) * OUTPUTS + k] * d[k];
                        }
                        // The output errors carried back through w2, times the sigmoid's slope.
                        // This relies on w2 still being the weights that Forward used.
                        g.dh[static_cast<size_t>(j)] =
                            sum * g.h[static_cast<size_t>(j)] * (1 - g.h[static_cast<size_t>(j)]);
                        g.b1[static_cast<size_t>(j)] += g.dh[static_cast<size_t>(j)];
                    }
                    for (int i = 0; i < INPUTS; ++i) {
                        const float xi = x[i];
                        if (xi == 0.0f) continue;
                        float* gw = g.w1.data() + static_cast<size_t>(i) * H;
                        for (int j = 0; j < H; ++j) gw[j] += xi * g.dh[static_cast<size_t>(j)];
                    }
                }
            };
            std::vector<std::thread> pool;
            for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
            work(0);
            // Every thread must be done before the update below, which reads all gradients and
            // changes the net they were computed from.
            for (auto& th : pool) th.join();
            // Divides by the real size of the batch, so a short last batch also steps by its mean
            // gradient.
            const float scale = lr / static_cast<float>(b1 - b0);
            // The member pointer picks the same array out of each thread's Grad, so one function
            // serves all four parts of the net.
            auto apply = [&](std::vector<float>& w, std::vector<float>& v, auto member, size_t from,
                             size_t to) {
                for (size_t i = from; i < to; ++i) {
                    float g = 0;
                    for (const auto& gr : grads) g += (gr.*member)[i];
                    // Under a steady gradient the step grows towards ten times a single one, 1 /
                    // (1 - 0.9), which matters when lr is changed.
                    v[i] = momentum * v[i] - scale * g;
                    w[i] += v[i];
                }
            };
            // The big layer's update is split over the threads by weight ranges; every weight still
            // sums the threads' parts in the same order, so the result does not depend on timing.
            {
                std::vector<std::thread> appliers;
                // Rounded up so that no weight is left over: 10 weights on 3 threads give the
                // ranges 0-4, 4-8 and 8-10, the last cut short by the min calls below.
                const size_t n = net.w1.size(),
                             chunk = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
                for (int t = 0; t < threads; ++t)
                    appliers.emplace_back([&, t] {
                        const size_t from = static_cast<size_t>(t) * chunk;
                        apply(net.w1, v1, &Grad::w1, std::min(n, from), std::min(n, from + chunk));
                    });
                for (auto& th : appliers) th.join();
            }
            apply(net.b1, vb1, &Grad::b1, 0, net.b1.size());
            apply(net.w2, v2, &Grad::w2, 0, net.w2.size());
            apply(net.b2, vb2, &Grad::b2, 0, net.b2.size());
            for (double l : losses) loss += l;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "epoch %d: loss %.5f, validation %.4f%%, %.0f s\n", epoch + 1,
                     loss / static_cast<double>(train.size()), 100 * Accuracy(net, val), secs);
    }
    const std::string text = NetworkJson(net);
    if (!WriteFileAtomic(args.Get("out"), text)) return 1;
    // Read it back the way the app does and check what it computes.
    AndroidOCR ocr{std::filesystem::path(args.Get("out"))};
    if (!ocr.HasNetwork()) {
        std::fprintf(stderr, "digit-trainer: the written file does not load: %s\n", ocr.LoadError().c_str());
        return 1;
    }
    size_t right = 0;
    long confusion[10][10] = {};
    // Takes at most the first 20,000 samples, so this figure can differ from the epoch lines,
    // which use the whole set.
    const size_t n = std::min<size_t>(val.size(), 20000);
    for (size_t i = 0; i < n; ++i) {
        std::vector<double> in(val.inputs.begin() + static_cast<long>(i * INPUTS),
                               val.inputs.begin() + static_cast<long>((i + 1) * INPUTS));
        const auto outputs = ocr.flatNetwork.Compute(in);
        const auto best =
            static_cast<size_t>(std::max_element(outputs.begin(), outputs.end()) - outputs.begin());
        right += best == val.labels[i];
        // Rows are the true digit and columns the digit read, so the diagonal holds the right
        // answers and is left out of the printout.
        confusion[val.labels[i]][best] += 1;
    }
    std::fprintf(stderr, "confusions (true -> read: count):");
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            if (a != b && confusion[a][b] > 0) std::fprintf(stderr, " %d->%d: %ld", a, b, confusion[a][b]);
    std::fprintf(stderr, "\n");
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(
        stderr,
        "written %s (%zu bytes); loaded back: %.4f%% of %zu validation samples right; %.0f s in all\n",
        args.Get("out").c_str(), text.size(), n ? 100.0 * right / n : 0.0, n, secs);
    return 0;
}

// --- eval and dump

int Eval(const Args& args) {
    AndroidOCR ocr{std::filesystem::path(args.Get("network"))};
    if (!ocr.HasNetwork()) return 1;
    // The results of one tier. perValue counts right readings by position, in the order of the got
    // array.
    struct Tally {
        long values = 0, valuesRight = 0, photos = 0, photosRight = 0;
        std::array<long, 7> perValue{};
    };
    std::map<std::string, Tally> tiers;
    for (const auto& l : photogen::ReadPhotoLabels(args.Get("photos"))) {
        auto picture = LoadPicture(l.file);
        if (!picture) continue;
        // Fresh for each photo, so a reading can't inherit values from the photo before. The
        // callback writes to it by reference, so it has to outlive the task.
        ResultValues values;
        Task task = ocr.RecognizeWithNeuralNetwork(
            *picture, [&](const ResultValues& r) { values = r; }, l.path == "camera");
        task.RunToCompletion();
        // The order must be that of the label's values, as the two are compared by position.
        const int got[7] = {values.perfects(), values.greats(),   values.goods(), values.bads(),
                            values.misses(),   values.maxCombo(), values.score()};
        Tally& t = tiers[l.tier];
        bool all = true;
        for (size_t k = 0; k < 7; ++k) {
            const bool ok = got[k] == l.values[k];
            t.values += 1;
            t.valuesRight += ok;
            t.perValue[k] += ok;
            all = all && ok;
        }
        t.photos += 1;
        t.photosRight += all;
        if (!all && args.Has("verbose")) {
            std::fprintf(stderr, "%s %s:", l.file.filename().string().c_str(), l.tier.c_str());
            for (size_t k = 0; k < 7; ++k)
                if (got[k] != l.values[k]) std::fprintf(stderr, " [%zu] %d for %d", k, got[k], l.values[k]);
            std::fprintf(stderr, "\n");
        }
    }
    for (const auto& [tier, t] : tiers) {
        std::printf("%-8s values %.2f%% (%ld/%ld), photos all seven %.2f%% (%ld/%ld); per value:",
                    tier.c_str(), 100.0 * t.valuesRight / std::max(1L, t.values), t.valuesRight, t.values,
                    100.0 * t.photosRight / std::max(1L, t.photos), t.photosRight, t.photos);
        // A photo holds each value once, so the number of photos is the right divisor here.
        for (long v : t.perValue) std::printf(" %.1f", 100.0 * v / std::max(1L, t.photos));
        std::printf("\n");
    }
    return 0;
}

// Saves the very picture the recognizer was given, so the task has to finish before the file is
// written.
int Dump(const Args& args) {
    auto picture = LoadPicture(args.Get("photo"));
    if (!picture) return 1;
    AndroidOCR ocr =
        args.Has("network") ? AndroidOCR(std::filesystem::path(args.Get("network"))) : AndroidOCR();
    // Main has limited the log to errors; this lets the recognizer's own messages through while it
    // reads the photo.
    SetLogLevel(LogLevel::Info);
    Task task = ocr.RecognizeWithNeuralNetwork(
        *picture,
        [](const ResultValues& r) {
            std::printf("perfects %d greats %d goods %d bads %d misses %d maxCombo %d score %d\n",
                        r.perfects(), r.greats(), r.goods(), r.bads(), r.misses(), r.maxCombo(), r.score());
        },
        !args.Has("upright"), true);
    task.RunToCompletion();
    return SavePng(*picture, args.Get("out")) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: digit-trainer extract|train|eval|dump ...\n");
        return 2;
    }
    const std::string command = argv[1];
    // Options start after the program's name and the command.
    const Args args = ParseArgs(argc, argv, 2);
    SetLogLevel(LogLevel::Error);
    if (command == "extract") return Extract(args);
    if (command == "train") return Train(args);
    if (command == "eval") return Eval(args);
    if (command == "dump") return Dump(args);
    std::fprintf(stderr, "digit-trainer: unknown command %s\n", command.c_str());
    return 2;
}
