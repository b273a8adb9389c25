#pragma once
// Second look: every digit of a value not in doubt read again from its image moved by a pixel up,
// down, left and right. A digit that the network reads otherwise from two of the four moved images
// stands on the exact cut of its box, and its value is in doubt.

#include "recognition/NeuralNet.h"
#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class SecondLookStage : public Stage {
public:
    // In: pass.reading (its lines' glyphs), pass.network, pass.options.secondLookVotes. Out:
    // pass.reading's doubt.
    void Run(Pass& pass) const override;

    // Puts in doubt each line not in doubt yet with a digit that `votes` or more of its four moved
    // images read otherwise. Returns the number of lines put in doubt.
    static int MarkUnsteadyDigits(const NeuralNetwork::FlatNet& network, Reading& reading, int votes);
    // The digit the network reads in a 23 x 32 image moved by (dx, dy) pixels, black coming in.
    static int ReadMoved(const NeuralNetwork::FlatNet& network, const std::vector<float>& image, int dx,
                         int dy);
};

}  // namespace steplog
