#pragma once
// The widget gallery: a living test bed that shows every engine widget (and the toolkit's
// composite widgets when the toolkit is built), one page per tab.

#include <cstddef>
#include <vector>

namespace steplog {

class UIObject;

struct DemoGallery {
    UIObject* root = nullptr;         // the gallery's full-screen object
    std::vector<UIObject*> pages;     // page objects, in tab order
    UIObject* listContent = nullptr;  // content of the list page's scroll view
};

// Builds the gallery under `parent` (the UI root); the first page is shown.
DemoGallery BuildDemoGallery(UIObject& parent);
// Shows one page and hides the others.
void ShowDemoPage(DemoGallery& gallery, size_t index);

// A scroll view of `rows` chart-like rows (rounded background, banner picture, two rich-text
// labels) filling `parent`; returns the content object. Used by the list page and the benchmarks.
UIObject* BuildDemoList(UIObject& parent, int rows);
// Sets every row's texts again (the benchmarks' content change).
void RefreshDemoList(UIObject& content, int generation);

}  // namespace steplog
