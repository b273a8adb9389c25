#pragma once
// Read: every box of the first seven lines read by the digit network, the digits of a line joined
// into its number.

#include <string>
#include <vector>

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/NeuralNet.h"
#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class ReadStage : public Stage {
public:
    static constexpr int numberWidth = 23;  // digit image fed to the network
    static constexpr int numberHeight = 32;
    static constexpr int NETWORK_INPUTS = numberWidth * numberHeight;

    // In: pass.words, pass.picture. Out: pass.reading (no value in doubt yet but for doubtful
    // digits; the checks come after), pass.picture outlined in green when debugging.
    void Run(Pass& pass) const override;

    // The first seven lines of `words` read digit by digit.
    static Reading ReadLines(const NeuralNetwork::FlatNet& network, const Words& words, Picture& texture,
                             bool debug, const RecognitionOptions& options = {});
    // The digit the network reads in one box of a prepared picture; -1 when the box cannot be read.
    // With `margin`, also how far the best output is ahead of the runner-up; with `image`, the
    // network's inputs.
    static int RecognizeDigit(const NeuralNetwork::FlatNet& network, const Picture& prepared,
                              const CharBox& box, Picture& scratch, double* margin = nullptr,
                              std::vector<double>* image = nullptr);
    // The 736 network inputs of one box of a prepared picture (23 x 32 gray values, bottom row
    // first); empty when the box cannot be read.
    static std::vector<double> DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch);
    // Decimal digits to a number; -1 for an empty text or one that does not fit 32 bits.
    static int ParseDigits(const std::string& digits);
};

}  // namespace steplog
