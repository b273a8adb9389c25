#pragma once
// Pages of the widget gallery that show the toolkit's composite widgets, each built only with the
// builders. A page fills the object it is given (a full-screen page of the demo scene).

#include <functional>
#include <string>
#include <vector>

#include "ui/ObjGen.h"

namespace steplog {

struct ToolkitGalleryPage {
    std::string name;
    std::function<void(ObjGen page)> build;
};

// "Switch bar", "Buttons and toggles", "Inputs and text", "Mix list", "Items list", "Dialog".
std::vector<ToolkitGalleryPage> ToolkitGalleryPages();

// Makes one full-screen child of `parent` per page, named after the page; only the first is shown.
// Returns the page objects in order.
std::vector<UIObject*> BuildToolkitGalleryPages(UIObject& parent);

}  // namespace steplog
