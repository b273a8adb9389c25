#pragma once
// One version of the arcade game ("Prime", "XX" ...) with its named sub-versions in file order.

#include <string>
#include <string_view>
#include <vector>

namespace steplog {

class Mix {
public:
    Mix() = default;
    Mix(std::string id, std::vector<std::string> versionNames)
        : versions(std::move(versionNames)), id_(std::move(id)) {}

    const std::string& id() const { return id_; }
    // Position of the version name in `versions`; -1 when the mix has no such version.
    int VersionByID(std::string_view id) const;

    std::vector<std::string> versions;  // a version index is a position here

private:
    std::string id_;  // the mix name, an entry of Tracklist::MixIDs
};

}  // namespace steplog
