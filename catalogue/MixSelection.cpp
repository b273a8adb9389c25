/*
 * Keeps one selection callback for the whole program and calls it on every query, so nothing is
 * cached here.
 */
#include "catalogue/MixSelection.h"

#include <utility>

namespace steplog {
namespace {

// Created on first use, so other files' static initializers can already install a source.
MixSelectionSource& Source() {
    static MixSelectionSource source;
    return source;
}

}  // namespace

MixSelectionSource SetMixSelectionSource(MixSelectionSource source) {
    return std::exchange(Source(), std::move(source));
}

MixSelection CurrentMixSelection() {
    const auto& source = Source();
    return source ? source() : MixSelection{};
}

}  // namespace steplog
