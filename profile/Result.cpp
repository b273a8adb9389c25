#include "profile/Result.h"

#include <fmt/format.h>

#include "profile/ChartProfile.h"
#include "profile/JSU.h"

namespace steplog {

Chart* Result::chart() const {
    return chartProfile->chart_;
}

SharedChartProfile* Result::sharedChartProfile() const {
    return chartProfile->sharedChartProfile_;
}

std::string Result::ToString() const {
    return fmt::format("{0}:  {1}  /  {2}", JSU::Date_dMyHm(date_), conditions_, values_.JSaved());
}

}  // namespace steplog
