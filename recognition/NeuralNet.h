#pragma once
// A small fully connected feed-forward network of sigmoid units that classifies one digit image,
// with back-propagation training (learning rate and momentum) and the flat file form that the
// packaged network file "neuralNetwork.json" holds. The app itself only loads and evaluates.
//
// Neurons and synapses are objects linked both ways: each synapse is held by the neuron it leaves
// (OutputSynapses) and the neuron it enters (InputSynapses). The network owns all of them; a
// network is not copyable, but movable.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace steplog::NeuralNetwork {

struct Neuron;
struct JsonNetBackup;

struct Synapse {
    Neuron* InputNeuron = nullptr;
    Neuron* OutputNeuron = nullptr;
    double Weight = 0;
    double WeightDelta = 0;
};

struct Sigmoid {
    // 0 below -45, 1 above 45, else 1 / (1 + e^-x) with the exponential in single precision.
    static double Output(double x);
    static double Derivative(double x) { return x * (1 - x); }
};

struct Neuron {
    std::vector<Synapse*> InputSynapses;
    std::vector<Synapse*> OutputSynapses;
    double Bias = 0;
    double BiasDelta = 0;
    double Gradient = 0;
    double Value = 0;

    virtual ~Neuron() = default;
    virtual double CalculateValue();
    double CalculateError(double target) const { return target - Value; }
    double CalculateGradient(std::optional<double> target = std::nullopt);
    void UpdateWeights(double learnRate, double momentum);
};

struct DataSet {
    std::vector<double> Values;
    std::vector<double> Targets;
};

enum class TrainingType { Epoch = 0, MinimumError = 1 };

class NeuralNet {
public:
    NeuralNet(int inputSize, int hiddenSize, int outputSize, int numHiddenLayers = 1,
              std::optional<double> learnRate = std::nullopt, std::optional<double> momentum = std::nullopt);
    NeuralNet(NeuralNet&&) = default;
    NeuralNet& operator=(NeuralNet&&) = default;
    NeuralNet(const NeuralNet&) = delete;
    NeuralNet& operator=(const NeuralNet&) = delete;

    double LearnRate = 0.4;
    double Momentum = 0.9;
    std::vector<Neuron*> InputLayer;
    std::vector<std::vector<Neuron*>> HiddenLayers;
    std::vector<Neuron*> OutputLayer;

    void ForwardPropagate(const std::vector<double>& inputs);
    void BackPropagate(const std::vector<double>& targets);
    std::vector<double> Compute(const std::vector<double>& inputs);
    double CalculateError(const std::vector<double>& targets) const;
    void Train(const std::vector<DataSet>& dataSets, int numEpochs);
    // One training pass at a time until the mean error falls to minimumError: each call runs one
    // epoch and returns false when training is over. The error is measured (and logged) every tenth
    // epoch, as the routine that gives control back to its caller between steps.
    class MinimumErrorTraining;

    // The generator every network draws its initial values from; seeded once per program.
    static std::mt19937& Random();
    static double GetRandom();  // uniform in [-1, 1)

private:
    Neuron* NewNeuron(const std::vector<Neuron*>* from);
    std::deque<Neuron> neurons_;
    std::deque<Synapse> synapses_;
};

class NeuralNet::MinimumErrorTraining {
public:
    MinimumErrorTraining(NeuralNet& net, const std::vector<DataSet>& dataSets, double minimumError)
        : net_(net), dataSets_(dataSets), minimumError_(minimumError) {}
    // Trains up to and including the next measured epoch (every tenth, from 0); true while there
    // is more to do.
    bool Step();
    double Error() const { return error_; }
    int64_t Epoch() const { return epoch_; }

private:
    NeuralNet& net_;
    const std::vector<DataSet>& dataSets_;
    double minimumError_;
    double error_ = 1;
    int64_t epoch_ = 0;
};

// A read-only copy of a network's weights in flat arrays for fast evaluation. Each neuron still
// sums its inputs in synapse order in double precision, so Compute gives exactly the outputs of
// NeuralNet::Compute; it only walks memory in order instead of following pointers. A copy does not
// follow later training of the network.
class FlatNet {
public:
    FlatNet() = default;
    explicit FlatNet(const NeuralNet& net);
    // Straight from the file form, which must pass CanCreate, without building the linked network
    // first: the file lists each layer's weights in this layout already, so the weight array is
    // taken over as it stands. Compute gives exactly the outputs of CreateNeuralNet's network.
    explicit FlatNet(JsonNetBackup backup);
    bool empty() const { return layers_.empty(); }
    size_t InputSize() const { return inputSize_; }
    std::vector<double> Compute(const std::vector<double>& inputs) const;

private:
    struct Layer {
        size_t inputs = 0;
        size_t outputs = 0;
        size_t firstWeight = 0;  // weights_[firstWeight + i * outputs + j]: input i to neuron j
        std::vector<double> biases;
        bool finite = true;  // every weight finite: a zero input adds nothing
    };
    size_t inputSize_ = 0;
    std::vector<Layer> layers_;
    std::vector<double> weights_;  // every layer's, first layer first
};

// The network's file form.
struct JsonNetBackup {
    int InputSize = 0;
    int HiddenSize = 0;
    int OutputSize = 0;
    int NumHiddenLayers = 0;
    std::vector<double> FlatWeightsArray;
    std::vector<double> FlatBiasesArray;

    JsonNetBackup() = default;
    explicit JsonNetBackup(const NeuralNet& net);

    // Weights and biases the sizes require.
    size_t RequiredWeights() const;
    size_t RequiredBiases() const;
    // Whether the sizes are within bounds (positive layers, at most 65536 neurons a layer, at most
    // 64 hidden layers); `why` says what is wrong otherwise.
    bool SizesAreSane(std::string* why = nullptr) const;
    // Whether the sizes are sane and both arrays are long enough to build a network; `why` says
    // what is wrong otherwise.
    bool CanCreate(std::string* why = nullptr) const;
    // Builds the network; nothing when the sizes are bad or an array is too short (logged).
    std::optional<NeuralNet> CreateNeuralNet() const;

    // Reads the file form; keys missing or of the wrong type leave their member at its default and
    // are reported in `why`.
    static std::optional<JsonNetBackup> FromJson(const Json& json, std::string* why = nullptr);
    // The same from the file's text, as FromJson(ReadJson(text)) reads it, without building the
    // value tree for a file of the usual shape (the six keys, numbers and arrays of numbers).
    // Nothing when the text is not JSON or not an object (`why` says which).
    static std::optional<JsonNetBackup> Read(std::string_view text, std::string* why = nullptr);
    Json JSaved() const;
};

}  // namespace steplog::NeuralNetwork
