/*
 * Checks the stop flag before each stage, even the first one.
 */
#include "recognition/Stage.h"

namespace steplog {

void RunStages(std::span<const Stage* const> stages, Pass& pass) {
    for (const Stage* stage : stages) {
        if (pass.stopped) return;
        stage->Run(pass);
    }
}

}  // namespace steplog
