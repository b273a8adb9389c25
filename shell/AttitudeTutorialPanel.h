#pragma once
// The help page on attitudes: what the levels L0 to L5 stand for when sorting charts by how hard
// they feel. A static page with a close button; it has no behaviour of its own.

namespace steplog {

class UIObject;
class PopupPanel;

namespace AttitudeTutorialPanel {
// Builds the page as the last child of `root`; returns its popup panel.
PopupPanel& Build(UIObject& root);
}  // namespace AttitudeTutorialPanel

}  // namespace steplog
