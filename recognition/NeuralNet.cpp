/*
 * Trains and runs a fully connected network of sigmoid neurons and converts it to and from a
 * stored form of sizes, weights and biases. Training works on a graph of neurons joined by
 * synapses: the forward pass leaves a Value in the neurons, and the backward pass turns those into
 * gradients and weight changes. FlatNet only evaluates, from weights laid out in one array, and is
 * built from the graph or straight from the stored form. Stored text goes through a strict
 * one-pass reader first and through the JSON tree when that gives up. Writer, readers and both
 * network forms rely on one shared order of weights and biases.
 */
#include "recognition/NeuralNet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/JsonLex.h"
#include "platform/base/Log.h"
#include "recognition/WideCopies.h"

namespace steplog::NeuralNetwork {

// Beyond 45 either way the result is cut to exactly 0 or 1; at 0 it is 1 / (1 + 1) = 0.5. A NaN
// fails both comparisons and comes out as NaN.
double Sigmoid::Output(double x) {
    if (x < -45.0) return 0.0;
    if (x > 45.0) return 1.0;
    // The exponential is rounded to single precision, about 7 digits. Taking it in double would
    // change the low bits of the results in both network forms.
    const double e = static_cast<double>(std::exp(-static_cast<float>(x)));
    return 1.0 / (1.0 + e);
}

// Adds the products in synapse order and the bias last, the order FlatNet::Compute keeps too. Not
// meant for input neurons: without synapses, it would replace their input by the sigmoid of their
// bias.
double Neuron::CalculateValue() {
    double sum = 0;
    for (const Synapse* s : InputSynapses) sum += s->Weight * s->InputNeuron->Value;
    Value = Sigmoid::Output(sum + Bias);
    return Value;
}

// With a target this is an output neuron, measured against that target. Without one, the error
// comes back through the outgoing synapses, so the gradients of the following layer must already
// be computed.
double Neuron::CalculateGradient(std::optional<double> target) {
    if (target) {
        Gradient = CalculateError(*target) * Sigmoid::Derivative(Value);
    } else {
        double sum = 0;
        for (const Synapse* s : OutputSynapses) sum += s->OutputNeuron->Gradient * s->Weight;
        Gradient = sum * Sigmoid::Derivative(Value);
    }
    return Gradient;
}

// The stored delta leaves out the momentum part, so momentum reaches back one step only. With rate
// 0.4, momentum 0.9 and gradients 0.1 then 0.2, the bias deltas are 0.04 and 0.08, and the second
// move is 0.08 + 0.9 * 0.04 = 0.116.
void Neuron::UpdateWeights(double learnRate, double momentum) {
    double previous = BiasDelta;
    BiasDelta = learnRate * Gradient;
    Bias += BiasDelta + momentum * previous;
    for (Synapse* s : InputSynapses) {
        previous = s->WeightDelta;
        s->WeightDelta = learnRate * Gradient * s->InputNeuron->Value;
        s->Weight += s->WeightDelta + momentum * previous;
    }
}

// One engine serves all networks of the process, so the starting weights depend on how many
// numbers were drawn before. It has no lock: networks must not be built on two threads at once.
std::mt19937& NeuralNet::Random() {
    static std::mt19937 engine;  // the default seed
    return engine;
}

// Maps [0, 1) to [-1, 1): a draw of 0.25 becomes -0.5.
double NeuralNet::GetRandom() {
    return 2.0 * std::uniform_real_distribution<double>(0.0, 1.0)(Random()) - 1.0;
}

// Links the new neuron to all of `from`, entering each synapse at both of its ends. Since a
// layer's neurons are made in order, the OutputSynapses of a source list its targets in that
// order, which the stored form depends on. The links are plain addresses, so neurons_ and
// synapses_ must not relocate their elements as they grow.
Neuron* NeuralNet::NewNeuron(const std::vector<Neuron*>* from) {
    Neuron& n = neurons_.emplace_back();
    // Input neurons draw a bias too. No result uses it, but it takes a number from the random
    // sequence and a place in the stored biases.
    n.Bias = GetRandom();
    if (from) {
        n.InputSynapses.reserve(from->size());
        for (Neuron* m : *from) {
            Synapse& s = synapses_.emplace_back();
            s.InputNeuron = m;
            s.OutputNeuron = &n;
            s.Weight = GetRandom();
            m->OutputSynapses.push_back(&s);
            n.InputSynapses.push_back(&s);
        }
    }
    return &n;
}

// Layers are made from front to back because NewNeuron links only to neurons that already exist.
// With no hidden layers the outputs connect directly to the inputs.
NeuralNet::NeuralNet(int inputSize, int hiddenSize, int outputSize, int numHiddenLayers,
                     std::optional<double> learnRate, std::optional<double> momentum)
    : LearnRate(learnRate.value_or(0.4)), Momentum(momentum.value_or(0.9)) {
    for (int i = 0; i < inputSize; ++i) InputLayer.push_back(NewNeuron(nullptr));
    for (int l = 0; l < numHiddenLayers; ++l) {
        // This may refer to an element of HiddenLayers, which the push_back below can move; it is
        // not used after that point in the round.
        const std::vector<Neuron*>& previous = l == 0 ? InputLayer : HiddenLayers.back();
        std::vector<Neuron*> layer;
        for (int i = 0; i < hiddenSize; ++i) layer.push_back(NewNeuron(&previous));
        HiddenLayers.push_back(std::move(layer));
    }
    const std::vector<Neuron*>& last = HiddenLayers.empty() ? InputLayer : HiddenLayers.back();
    for (int i = 0; i < outputSize; ++i) OutputLayer.push_back(NewNeuron(&last));
}

// Expects one value per input neuron. Surplus values are ignored, and input neurons without a
// value keep the one they had before.
void NeuralNet::ForwardPropagate(const std::vector<double>& inputs) {
    const size_t n = std::min(inputs.size(), InputLayer.size());
    for (size_t i = 0; i < n; ++i) InputLayer[i]->Value = inputs[i];
    for (auto& layer : HiddenLayers)
        for (Neuron* neuron : layer) neuron->CalculateValue();
    for (Neuron* neuron : OutputLayer) neuron->CalculateValue();
}

// Needs the Values of a ForwardPropagate on the same data set. Output neurons without a target are
// trained towards 0.
void NeuralNet::BackPropagate(const std::vector<double>& targets) {
    for (size_t i = 0; i < OutputLayer.size(); ++i)
        OutputLayer[i]->CalculateGradient(i < targets.size() ? targets[i] : 0.0);
    for (auto layer = HiddenLayers.rbegin(); layer != HiddenLayers.rend(); ++layer) {
        for (Neuron* neuron : *layer) neuron->CalculateGradient();
        for (Neuron* neuron : *layer) neuron->UpdateWeights(LearnRate, Momentum);
    }
    // The output weights move last, so that the gradients of the last hidden layer are taken
    // through the weights that produced this forward pass.
    for (Neuron* neuron : OutputLayer) neuron->UpdateWeights(LearnRate, Momentum);
}

std::vector<double> NeuralNet::Compute(const std::vector<double>& inputs) {
    ForwardPropagate(inputs);
    std::vector<double> out;
    out.reserve(OutputLayer.size());
    for (const Neuron* neuron : OutputLayer) out.push_back(neuron->Value);
    return out;
}

// The sum of absolute differences, from the Values of the latest forward pass: targets 1 and 0
// against outputs 0.8 and 0.1 give 0.3. It adds up in single precision, which can decide a close
// comparison with the minimum error.
double NeuralNet::CalculateError(const std::vector<double>& targets) const {
    float total = 0;
    for (size_t i = 0; i < OutputLayer.size(); ++i) {
        const double t = i < targets.size() ? targets[i] : 0.0;
        total += static_cast<float>(std::abs(t - OutputLayer[i]->Value));
    }
    return total;
}

// The weights move after each data set and not once per epoch, so the order of the data sets
// affects the result.
void NeuralNet::Train(const std::vector<DataSet>& dataSets, int numEpochs) {
    for (int e = 0; e < numEpochs; ++e) {
        for (const DataSet& d : dataSets) {
            ForwardPropagate(d.Values);
            BackPropagate(d.Targets);
        }
    }
}

// Resumable training: error_ and epoch_ carry over between calls, and true means there is more to
// do. A call starting at epoch 0 runs that one epoch; the next runs epochs 1 to 10.
bool NeuralNet::MinimumErrorTraining::Step() {
    // Epochs run until the next measured one (every tenth); control goes back only there.
    while (error_ > minimumError_ && epoch_ < INT32_MAX) {
        const bool measure = epoch_ % 10 == 0;
        double sum = 0;
        for (const DataSet& d : dataSets_) {
            net_.ForwardPropagate(d.Values);
            net_.BackPropagate(d.Targets);
            // BackPropagate leaves the Values alone, so this is the error before the data set's
            // own update, though after the updates of the sets ahead of it.
            if (measure) sum += net_.CalculateError(d.Targets);
        }
        if (measure) {
            // An empty list of data sets has no error to measure; it counts as trained.
            error_ = dataSets_.empty() ? 0.0 : sum / static_cast<double>(dataSets_.size());
            LogInfo("Error {0}, epoch {1}", error_, epoch_);
            // Moves past the measured epoch before returning; otherwise the next call would
            // measure the same epoch again.
            ++epoch_;
            // A NaN error also ends the training, because the comparison is then false.
            return error_ > minimumError_ && epoch_ < INT32_MAX;
        }
        ++epoch_;
    }
    return false;
}

// --- Flat copy

FlatNet::FlatNet(const NeuralNet& net) : inputSize_(net.InputLayer.size()) {
    std::vector<const std::vector<Neuron*>*> layers;
    for (const auto& layer : net.HiddenLayers) layers.push_back(&layer);
    layers.push_back(&net.OutputLayer);
    size_t previous = net.InputLayer.size();
    for (const auto* layer : layers) {
        Layer flat;
        flat.inputs = previous;
        flat.outputs = layer->size();
        flat.firstWeight = weights_.size();
        // Growing may move the array, so the layer remembers an offset, and the pointer below is
        // taken only after the resize.
        weights_.resize(weights_.size() + flat.inputs * flat.outputs, 0.0);
        double* weights = weights_.data() + flat.firstWeight;
        // Turns weights held per target neuron into rows per input. With 2 inputs and 3 outputs,
        // the weight from input 1 to neuron 2 lands at 1 * 3 + 2 = 5.
        for (size_t j = 0; j < layer->size(); ++j) {
            const Neuron* n = (*layer)[j];
            flat.biases.push_back(n->Bias);
            for (size_t i = 0; i < n->InputSynapses.size() && i < flat.inputs; ++i)
                weights[i * flat.outputs + j] = n->InputSynapses[i]->Weight;
        }
        // Allows the skipping of zero inputs in AccumulateLayer. Infinity or NaN times zero is
        // NaN, so a layer holding such a weight has to be summed in full.
        flat.finite = std::all_of(weights, weights + flat.inputs * flat.outputs,
                                  [](double w) { return std::isfinite(w); });
        previous = flat.outputs;
        layers_.push_back(std::move(flat));
    }
}

// Takes the backup by value so that its weights can be moved out instead of copied. A backup that
// fails CanCreate leaves the net without layers.
FlatNet::FlatNet(JsonNetBackup backup) {
    if (!backup.CanCreate()) return;
    // The file lists, for each source neuron of a layer in order, its links to the next layer's
    // neurons in order: weights[i * outputs + j] of each layer, one layer after the other. Its
    // biases are one per neuron in layer order; the input layer's are never used.
    const auto hiddenLayers = static_cast<size_t>(backup.NumHiddenLayers);
    // Without hidden layers HiddenSize goes unchecked, but then this value is never used either.
    const auto hidden = static_cast<size_t>(backup.HiddenSize);
    inputSize_ = static_cast<size_t>(backup.InputSize);
    weights_ = std::move(backup.FlatWeightsArray);
    // Drops surplus weights; CanCreate has made sure there are not too few.
    weights_.resize(backup.RequiredWeights());
    // The bias index starts behind the input layer's biases. For sizes 2, 3 and 1, the hidden
    // layer takes biases 2 to 4 and weights 0 to 5, the output layer bias 5 and weights 6 to 8.
    size_t previous = inputSize_, bias = inputSize_, weight = 0;
    // One round more than there are hidden layers: the last is the output layer.
    for (size_t l = 0; l <= hiddenLayers; ++l) {
        Layer flat;
        flat.inputs = previous;
        flat.outputs = l < hiddenLayers ? hidden : static_cast<size_t>(backup.OutputSize);
        flat.firstWeight = weight;
        weight += flat.inputs * flat.outputs;
        const double* weights = weights_.data() + flat.firstWeight;
        flat.biases.assign(backup.FlatBiasesArray.begin() + static_cast<std::ptrdiff_t>(bias),
                           backup.FlatBiasesArray.begin() + static_cast<std::ptrdiff_t>(bias + flat.outputs));
        bias += flat.outputs;
        flat.finite = std::all_of(weights, weights + flat.inputs * flat.outputs,
                                  [](double w) { return std::isfinite(w); });
        previous = flat.outputs;
        layers_.push_back(std::move(flat));
    }
}

namespace {

// sums[j] += weights[i * outputs + j] * values[i] for every input i in order. Each sum runs in
// input order whatever the vector width, so every copy gives the same bits.
STEPLOG_WIDE_COPIES
void AccumulateLayer(const double* __restrict weights, const double* __restrict values,
                     double* __restrict sums, size_t inputs, size_t outputs, bool skipZeros) {
    // The three arrays must not overlap, as __restrict promises the compiler; Compute passes
    // separate vectors.
    for (size_t i = 0; i < inputs; ++i) {
        const double v = values[i];
        // A finite weight times a zero input adds a zero, which leaves every sum as it is (the sums
        // start at +0, so no sign of zero changes). Digit images are mostly black.
        if (skipZeros && v == 0.0) continue;
        const double* w = weights + i * outputs;
        for (size_t j = 0; j < outputs; ++j) sums[j] += w[j] * v;
    }
}

}  // namespace

// Missing inputs count as 0 and surplus ones are ignored.
std::vector<double> FlatNet::Compute(const std::vector<double>& inputs) const {
    std::vector<double> values(inputSize_, 0.0);
    std::copy_n(inputs.begin(), std::min(inputs.size(), inputSize_), values.begin());
    std::vector<double> sums;
    for (const Layer& layer : layers_) {
        // Input by input, so that each neuron's sum runs in synapse order while the neurons of
        // the layer are summed side by side.
        sums.assign(layer.outputs, 0.0);
        AccumulateLayer(weights_.data() + layer.firstWeight, values.data(), sums.data(), layer.inputs,
                        layer.outputs, layer.finite);
        // Only now may `values` change, since the sums were read from it; it becomes the input of
        // the next layer.
        values.resize(layer.outputs);
        for (size_t j = 0; j < layer.outputs; ++j) values[j] = Sigmoid::Output(sums[j] + layer.biases[j]);
    }
    return values;
}

// --- File form

namespace {

// The walk both conversions share: input layer, hidden layers, output layer.
template <class F>
void WalkNeurons(const NeuralNet& net, F&& f) {
    // This order is the layout of the stored arrays. The flag tells whether a neuron has outgoing
    // weights to handle, which output neurons do not.
    for (Neuron* n : net.InputLayer) f(n, true);
    for (const auto& layer : net.HiddenLayers)
        for (Neuron* n : layer) f(n, true);
    for (Neuron* n : net.OutputLayer) f(n, false);
}

// With these limits the count in RequiredWeights stays at or below 2^32 + 63 * 2^32 + 2^32 = 65 *
// 2^32, well inside a 64-bit size_t.
constexpr int MAX_LAYER_SIZE = 1 << 16;
constexpr int MAX_HIDDEN_LAYERS = 64;

}  // namespace

// The stored form has a single size for all hidden layers, so it can describe only networks whose
// hidden layers are equally large, as the constructor makes them.
JsonNetBackup::JsonNetBackup(const NeuralNet& net)
    : InputSize(static_cast<int>(net.InputLayer.size())),
      HiddenSize(net.HiddenLayers.empty() ? 0 : static_cast<int>(net.HiddenLayers.front().size())),
      OutputSize(static_cast<int>(net.OutputLayer.size())),
      NumHiddenLayers(static_cast<int>(net.HiddenLayers.size())) {
    WalkNeurons(net, [&](Neuron* n, bool withOutputs) {
        FlatBiasesArray.push_back(n->Bias);
        if (withOutputs)
            for (const Synapse* s : n->OutputSynapses) FlatWeightsArray.push_back(s->Weight);
    });
}

// Sizes 2, 3 and 1 with one hidden layer need 2 * 3 + 3 * 1 = 9 weights; a second hidden layer
// adds 3 * 3. Negative sizes count as 0, so the casts cannot wrap.
size_t JsonNetBackup::RequiredWeights() const {
    const auto in = static_cast<size_t>(std::max(InputSize, 0)),
               hid = static_cast<size_t>(std::max(HiddenSize, 0)),
               out = static_cast<size_t>(std::max(OutputSize, 0));
    if (NumHiddenLayers <= 0) return in * out;
    return in * hid + static_cast<size_t>(NumHiddenLayers - 1) * hid * hid + hid * out;
}

// Includes the unused input biases: 2 + 3 + 1 = 6 for the same sizes.
size_t JsonNetBackup::RequiredBiases() const {
    return static_cast<size_t>(std::max(InputSize, 0)) +
           static_cast<size_t>(std::max(NumHiddenLayers, 0)) * static_cast<size_t>(std::max(HiddenSize, 0)) +
           static_cast<size_t>(std::max(OutputSize, 0));
}

// Looks at the sizes alone, so FastNetReader can ask before the arrays are read. HiddenSize
// matters only when there are hidden layers.
bool JsonNetBackup::SizesAreSane(std::string* why) const {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (InputSize <= 0 || OutputSize <= 0 || InputSize > MAX_LAYER_SIZE || OutputSize > MAX_LAYER_SIZE)
        return fail(fmt::format("bad layer sizes (InputSize {}, OutputSize {})", InputSize, OutputSize));
    if (NumHiddenLayers < 0 || NumHiddenLayers > MAX_HIDDEN_LAYERS)
        return fail(fmt::format("bad NumHiddenLayers {}", NumHiddenLayers));
    if (NumHiddenLayers > 0 && (HiddenSize <= 0 || HiddenSize > MAX_LAYER_SIZE))
        return fail(fmt::format("bad HiddenSize {}", HiddenSize));
    return true;
}

// The sizes come first because the required counts are computed from them. Longer arrays than
// needed are accepted.
bool JsonNetBackup::CanCreate(std::string* why) const {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (!SizesAreSane(why)) return false;
    if (FlatWeightsArray.size() < RequiredWeights())
        return fail(
            fmt::format("FlatWeightsArray has {} of {} weights", FlatWeightsArray.size(), RequiredWeights()));
    if (FlatBiasesArray.size() < RequiredBiases())
        return fail(
            fmt::format("FlatBiasesArray has {} of {} biases", FlatBiasesArray.size(), RequiredBiases()));
    return true;
}

std::optional<NeuralNet> JsonNetBackup::CreateNeuralNet() const {
    std::string why;
    if (!CanCreate(&why)) {
        LogError("NeuralNet: cannot build the network: {0}", why);
        return std::nullopt;
    }
    // Construction draws random weights that the walk below overwrites, so loading a network also
    // advances the shared random sequence.
    NeuralNet net(InputSize, NumHiddenLayers > 0 ? HiddenSize : 0, OutputSize, NumHiddenLayers);
    size_t bias = 0, weight = 0;
    WalkNeurons(net, [&](Neuron* n, bool withOutputs) {
        n->Bias = FlatBiasesArray[bias++];
        if (withOutputs)
            for (Synapse* s : n->OutputSynapses) s->Weight = FlatWeightsArray[weight++];
    });
    // The synapses point into the net's own storage, so it has to leave by move; a memberwise copy
    // would still point at the old neurons.
    return net;
}

// Absent or mistyped keys do not make this fail: the backup comes back with those members at their
// defaults and the keys named in `why`. Callers need CanCreate before building from it.
std::optional<JsonNetBackup> JsonNetBackup::FromJson(const Json& json, std::string* why) {
    if (!json.IsObject()) {
        if (why) *why = "the network file is not a JSON object";
        return std::nullopt;
    }
    JsonNetBackup b;
    std::string missing;
    auto readInt = [&](const char* key, int& out) {
        const Json* v = json.Find(key);
        if (!v || !v->IsNumber()) {
            missing += missing.empty() ? key : std::string(", ") + key;
            return;
        }
        const double d = v->AsDouble();
        // Converting a double outside the range of int is undefined, so such values become -1,
        // which SizesAreSane refuses for a size in use. Fractions are cut off: 10.7 reads as 10.
        out = std::isfinite(d) && d >= -1e9 && d <= 1e9 ? static_cast<int>(d) : -1;
    };
    auto readArray = [&](const char* key, std::vector<double>& out) {
        const Json* v = json.Find(key);
        if (!v || !v->IsArray()) {
            missing += missing.empty() ? key : std::string(", ") + key;
            return;
        }
        out.reserve(v->size());
        // An item that is not a number becomes 0 instead of being skipped, so the items after it
        // keep their positions.
        for (const Json& item : v->Items()) out.push_back(item.IsNumber() ? item.AsDouble() : 0.0);
    };
    readInt("InputSize", b.InputSize);
    readInt("HiddenSize", b.HiddenSize);
    readInt("OutputSize", b.OutputSize);
    readInt("NumHiddenLayers", b.NumHiddenLayers);
    readArray("FlatWeightsArray", b.FlatWeightsArray);
    readArray("FlatBiasesArray", b.FlatBiasesArray);
    if (!missing.empty() && why) *why = "missing or not of the right type: " + missing;
    return b;
}

namespace {

// The usual network file in one pass: an object of the six keys, each once, with numbers and
// arrays of numbers, read by the same lexical rules as the value tree (so every number reads
// the same). Anything else (another key, a value of another type, a malformed text) makes it
// give up, and the caller reads the file through the value tree, which decides.
class FastNetReader {
public:
    explicit FastNetReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // On false, `b` may be partly filled and must be thrown away.
    bool Read(JsonNetBackup& b) {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        Space();
        if (!Take('{')) return false;
        bool seen[6] = {};
        for (;;) {
            Space();
            if (Take('}')) break;
            const char* name = nullptr;
            size_t length = 0;
            if (p_ >= end_ || *p_ != '"' || !jsonlex::ScanString(p_, end_, name, length)) return false;
            const std::string_view key(name, length);
            Space();
            if (!Take(':')) return false;
            Space();
            static constexpr std::string_view keys[6] = {"InputSize",        "HiddenSize",
                                                         "OutputSize",       "NumHiddenLayers",
                                                         "FlatWeightsArray", "FlatBiasesArray"};
            // The position in `keys` selects the member: 0 to 3 are the sizes, 4 and 5 the arrays,
            // and 6 means not found.
            const size_t k = static_cast<size_t>(std::find(keys, keys + 6, key) - keys);
            if (k == 6 || seen[k]) return false;
            seen[k] = true;
            int* const sizes[4] = {&b.InputSize, &b.HiddenSize, &b.OutputSize, &b.NumHiddenLayers};
            if (k < 4) {
                double d = 0;
                if (!Number(d)) return false;
                *sizes[k] = std::isfinite(d) && d >= -1e9 && d <= 1e9 ? static_cast<int>(d) : -1;
            } else {
                // The sizes come first in the usual file: then the arrays' lengths are known.
                const bool sized = seen[0] && seen[1] && seen[2] && seen[3] && b.SizesAreSane();
                // Arrays that come before the sizes are read just the same, only without room
                // reserved for them.
                if (!Numbers(k == 4 ? b.FlatWeightsArray : b.FlatBiasesArray, !sized   ? 0
                                                                              : k == 4 ? b.RequiredWeights()
                                                                                       : b.RequiredBiases()))
                    return false;
            }
            Space();
            if (Take('}')) break;
            if (!Take(',')) return false;
        }
        Space();
        return p_ == end_ && std::all_of(seen, seen + 6, [](bool s) { return s; });
    }

private:
    void Space() { jsonlex::SkipSpace(p_, end_); }
    bool Take(char c) {
        if (p_ >= end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool Number(double& value) {
        // Something like null in an array makes the whole reader give up here; the value tree then
        // reads it as 0.
        if (p_ >= end_ || (*p_ != '-' && !jsonlex::IsDigit(*p_))) return false;
        // ShortDecimal moves p_ only on success, so ScanNumber starts again at the same character.
        if (ShortDecimal(value)) return true;
        return jsonlex::ScanNumber(p_, end_, value) == jsonlex::NumberScan::Ok;
    }
    // A weight as the trainer writes it ("-0.0177462"): at most 2^53 as digits without the point,
    // at most 22 of them after it, no exponent. Its value is that integer divided by a power of ten,
    // both exact in double precision, so the one rounding of the division gives the correctly
    // rounded value that the general conversion gives. Anything else is left to ScanNumber.
    bool ShortDecimal(double& value) {
        // Indexed by the digits after the point. The table ends at 10^22 because 10^23 has no
        // exact double.
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* q = p_;
        const bool negative = *q == '-';
        if (negative) ++q;
        uint64_t m = 0;
        int digits = 0;
        // A leading zero is not counted as a digit. "-0.0177462" gives m = 177462 with fraction =
        // 7, so the value is 177462 / 10^7, then negated.
        if (q < end_ && *q == '0') {
            ++q;
        } else {
            // 19 decimal digits always fit in 64 bits, so m cannot overflow before the 2^53 test
            // below.
            for (; q < end_ && jsonlex::IsDigit(*q) && digits < 19; ++q, ++digits)
                m = m * 10 + static_cast<uint64_t>(*q - '0');
            if (digits == 0) return false;
        }
        int fraction = 0;
        if (q < end_ && *q == '.') {
            ++q;
            for (; q < end_ && jsonlex::IsDigit(*q) && digits < 19; ++q, ++digits, ++fraction)
                m = m * 10 + static_cast<uint64_t>(*q - '0');
            if (fraction == 0) return false;
        }
        // More digits, an exponent or a leading zero's digit: the general path decides.
        if (q < end_ && (jsonlex::IsDigit(*q) || *q == 'e' || *q == 'E' || *q == '.')) return false;
        if (m > (uint64_t{1} << 53) || fraction > 22) return false;
        if (fraction == 0) {
            // As ScanNumber reads a short integer: "-0" is plus zero.
            value = static_cast<double>(negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m));
        } else {
            value = static_cast<double>(m) / kPowersOfTen[fraction];
            if (negative) value = -value;
        }
        p_ = q;
        return true;
    }
    // `expected` is only a hint for reserving; whether enough numbers came is left to CanCreate.
    bool Numbers(std::vector<double>& out, size_t expected) {
        if (!Take('[')) return false;
        // A number takes at least two bytes with its comma, which bounds what a short text can ask.
        out.reserve(std::min(expected, static_cast<size_t>(end_ - p_) / 2));
        for (;;) {
            Space();
            if (Take(']')) return true;
            double v = 0;
            if (!Number(v)) return false;
            out.push_back(v);
            Space();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    const char* p_;
    const char* end_;
};

}  // namespace

std::optional<JsonNetBackup> JsonNetBackup::Read(std::string_view text, std::string* why) {
    JsonNetBackup b;
    // Success means only that the text had the expected form; whether sizes and arrays fit
    // together is still for CanCreate to tell. After a failure the half-filled `b` is dropped and
    // FromJson starts with a fresh one.
    if (FastNetReader(text).Read(b)) return b;
    auto json = ReadJson(text);
    if (!json) {
        if (why) *why = "the file is not valid JSON (" + json.error + ")";
        return std::nullopt;
    }
    if (!json.value->IsObject()) {
        if (why) *why = "the network file is not a JSON object";
        return std::nullopt;
    }
    return FromJson(*json.value, why);
}

// The sizes are added ahead of the arrays, since a file in that order lets FastNetReader reserve
// the full lengths. The key names must match those in both readers.
Json JsonNetBackup::JSaved() const {
    Json o = Json::MakeObject();
    o.Add("InputSize", InputSize);
    o.Add("HiddenSize", HiddenSize);
    o.Add("OutputSize", OutputSize);
    o.Add("NumHiddenLayers", NumHiddenLayers);
    Json w = Json::MakeArray();
    for (double v : FlatWeightsArray) w.Push(v);
    Json b = Json::MakeArray();
    for (double v : FlatBiasesArray) b.Push(v);
    o.Add("FlatWeightsArray", std::move(w));
    o.Add("FlatBiasesArray", std::move(b));
    return o;
}

}  // namespace steplog::NeuralNetwork
