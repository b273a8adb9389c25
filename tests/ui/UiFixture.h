#pragma once
// A headless app per test: the toolkit's widgets run with real layout, input and drawing.

#include <gtest/gtest.h>

#include "platform/engine/Harness.h"
#include "platform/engine/UIObject.h"
#include "ui/Builders.h"

namespace steplog {

class UiTest : public ::testing::Test {
protected:
    Harness h;

    ObjGen Root() { return ObjGen(h.Root()); }
    static Rect WorldRect(const ObjGen& g) { return g.tf->WorldRect(); }
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

}  // namespace steplog
