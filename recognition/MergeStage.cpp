#include "recognition/MergeStage.h"

#include <algorithm>
#include <cmath>

#include "recognition/ChecksStage.h"

namespace steplog {

void MergeStage::Run(Pass& pass) const {
    if (!pass.second) return;
    Pass& second = *pass.second;
    // The second reading replaces the first when it leaves fewer values in doubt than the first
    // and than the first with its values in doubt taken from the second (possible where both found
    // the lines in the same places); otherwise that merge does, when it leaves fewer in doubt than
    // the first.
    Reading merged;
    const bool aligned = MergeReadings(pass.reading, second.reading, merged);
    if (second.reading.DoubtfulCount() < pass.reading.DoubtfulCount() &&
        (!aligned || second.reading.DoubtfulCount() < merged.DoubtfulCount())) {
        pass.reading = second.reading;
        pass.picture = std::move(second.picture);
        pass.secondUsed = true;
    } else if (aligned && merged.DoubtfulCount() <= pass.reading.DoubtfulCount()) {
        pass.reading = merged;
        pass.secondUsed = true;
    }
}

bool MergeStage::MergeReadings(const Reading& first, const Reading& second, Reading& merged) {
    // Both readings cut the same strip, so a line found by both stands at the same height in
    // both; one line found in other places means the two numbered the lines differently.
    for (int i = 0; i < Reading::LINES; ++i) {
        const LineReading& a = first.lines[static_cast<size_t>(i)];
        const LineReading& b = second.lines[static_cast<size_t>(i)];
        if (a.middle < 0 || b.middle < 0) continue;
        if (std::fabs(a.middle - b.middle) > 0.5 * std::max(a.height, b.height)) return false;
    }
    merged = first;
    // A value in doubt in both keeps the first's, unless the first could not read it at all.
    // Two sure readings that disagree put the value in doubt, and the one whose least sure digit
    // is surer stands.
    std::array<bool, Reading::LINES> disagree{};
    for (int i = 0; i < Reading::LINES; ++i) {
        const size_t k = static_cast<size_t>(i);
        const LineReading& a = first.lines[k];
        const LineReading& b = second.lines[k];
        if (first.doubtful[k] && (!second.doubtful[k] || (a.value < 0 && b.value >= 0))) {
            merged.lines[k] = b;
        } else if (!first.doubtful[k] && !second.doubtful[k] && a.value != b.value && b.value >= 0) {
            disagree[k] = true;
            if (b.leastMargin > a.leastMargin) merged.lines[k] = b;
        }
    }
    const std::array<bool, Reading::LINES> before = merged.doubtful;
    ChecksStage::CheckReading(merged);
    // A value stays in doubt where neither reading was sure of it; the checks across lines are
    // made again on the merged values.
    for (int i = 0; i < Reading::LINES; ++i) {
        const size_t k = static_cast<size_t>(i);
        const bool taken = first.doubtful[k] && !second.doubtful[k];  // a value both doubt stays in doubt
        merged.doubtful[k] = merged.doubtful[k] || (before[k] && !taken) || disagree[k];
    }
    return true;
}

}  // namespace steplog
