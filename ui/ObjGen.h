#pragma once
// ObjGen: the fluent builder of UI trees. A builder value stands for one UI object (it never owns
// it: the object belongs to its parent in the tree). Its operations make named children and
// place them with a Pos, attach components, set layout hints for the parent's layout group, and
// hand the object on to specialised builders (TextGen, ImageGen, ButtonGen, ...), each of which
// is an ObjGen for the same object. Most operations return the builder, so one expression
// describes a subtree:
//
//     node("background", 1, 1, Unset, 0.5, 0.5).MakeRoundedRectR(4).Color("#8F8F8F");
//
// Child placements: node(name, L, R, w, T, B, h) or node(name, pos); unset values are Pos::kUnset
// (alias Unset). The factories Make... are declared here and defined with the builder they make;
// include "ui/Builders.h" to use them.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Color.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UIObject.h"
#include "ui/Pos.h"
#include "ui/TextStyle.h"

namespace steplog {

inline constexpr double Unset = Pos::kUnset;

class TextGen;
class ImageGen;
class ProceduralImageGen;
class BoxedTextGen;
class ButtonGen;
class RoundedButtonGen;
class TextButtonGen;
class InputFieldGen;
class ToggleItemGen;
class ToggleSwitcherGroupGen;
class HorizontalGroupGen;
class VerticalGroupGen;
class AspectRatioFitterGen;
class ContentSizeFitterGen;
class LevelRangeSelectorGen;
class PopupPanelGen;
class Selectable;
class ToggleGroup;
class ToggleSwitcherGroup;

class ObjGen {
public:
    // Standard widget resources.
    struct RR {
        static constexpr float kWidth = 160;
        static constexpr float kThickHeight = 30;
        static constexpr float kThinHeight = 20;
        static constexpr Vec2 s_ThickElementSize{160, 30};
        static constexpr Vec2 s_ThinElementSize{160, 20};
        static constexpr Vec2 s_ImageElementSize{100, 100};
        static constexpr steplog::Color s_DefaultSelectableColor{1, 1, 1, 1};
        static constexpr steplog::Color s_PanelColor{1, 1, 1, 0.392f};
        static constexpr steplog::Color s_TextColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
        // Highlighted, pressed and disabled tints of a selectable; the normal tint stays.
        static void SetDefaultColorTransitionValues(Selectable& selectable);
    };
    using Res = steplog::Res;
    // The text-style registry, built on first use.
    static Res& RES() { return Res::Instance(); }

    // --- Construction
    // An empty builder standing for no object (filled in later, e.g. by Get).
    ObjGen() = default;
    // A new unparented object named `name`.
    explicit ObjGen(std::string name);
    explicit ObjGen(UIObject& object);
    ObjGen(const ObjGen&) = default;
    ObjGen& operator=(const ObjGen&) = default;

    UIObject* obj = nullptr;
    RectTransform* tf = nullptr;
    LayoutElement* le = nullptr;  // the last layout-hints component attached or found
    std::optional<Pos> pos;       // copy of the last Pos given to Place

    // --- Children and placement
    // A new last child named `name` (local placement kept).
    ObjGen AddObj(std::string name) const;
    ObjGen operator()(std::string name, const Pos& p) const;
    // Parameter order: left, right, width, top, bottom, height.
    ObjGen operator()(std::string name, double l = Unset, double r = Unset, double w = Unset,
                      double t = Unset, double b = Unset, double h = Unset) const;
    ObjGen& Place(const Pos& p);
    ObjGen& Place(double l = Unset, double r = Unset, double w = Unset, double t = Unset, double b = Unset,
                  double h = Unset);
    // Overrides anchors (fractions from the parent's left and top); NaN keeps a value. Offsets stay.
    ObjGen& Anchor(double l = NaN(), double r = NaN(), double t = NaN(), double b = NaN());
    ObjGen& Pivot(float x, float y);
    ObjGen& Rotate(float degrees);  // about the view axis
    ObjGen& Scale(float x = 1, float y = 1, float z = 1);
    // Moves the world position by (x, -y, z): a positive y moves down.
    ObjGen& Adjust(float x = 0, float y = 0, float z = 0);
    // Extents of the last placement (gap arithmetic of Pos); place before asking.
    double L() const { return PosOrEmpty().LeftGap(); }
    double R() const { return PosOrEmpty().RightGap(); }
    double T() const { return PosOrEmpty().TopGap(); }
    double B() const { return PosOrEmpty().BottomGap(); }
    Pos AtLeft(double gap = 0) const { return PosOrEmpty().AtLeft(gap); }
    Pos AtRight(double gap = 0) const { return PosOrEmpty().AtRight(gap); }
    Pos AtTop(double gap = 0) const { return PosOrEmpty().AtTop(gap); }
    Pos AtBottom(double gap = 0) const { return PosOrEmpty().AtBottom(gap); }

    // --- Object
    ObjGen& Active(bool active);
    ObjGen& SetDefaultName(std::string name);  // only when the name is empty
    ObjGen parent() const;                     // a builder for the parent object
    ObjGen& Get(Ref<UIObject>& out) {
        UIObject* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ObjGen& Get(UIObject*& out) {
        out = obj;
        return *this;
    }
    ObjGen& Get(ObjGen& out) {
        out = ObjGen(*this);
        return *this;
    }
    template <class F>
    ObjGen& _(F&& callback) {
        callback(*this);
        return *this;
    }
    // Makes the builder T for this object, passes it to `callback` and returns it.
    template <class T, class F>
    T Make(F&& callback) {
        T made(*this);
        callback(made);
        return made;
    }

    // --- Components
    template <class T>
    T& AddComponent() {
        return obj->AddComponent<T>();
    }
    template <class T>
    T* GetComponent() const {
        return obj->GetComponent<T>();
    }
    template <class T>
    ObjGen& AddComp() {
        obj->AddComponent<T>();
        return *this;
    }
    template <class T>
    ObjGen& AddComp(T*& out) {
        out = &obj->AddComponent<T>();
        return *this;
    }
    template <class T, class F>
    requires std::invocable<F, T&> ObjGen& AddComp(F&& callback) {
        callback(obj->AddComponent<T>());
        return *this;
    }
    template <class T, class F>
    requires std::invocable<F, T&> ObjGen& AddComp(T*& out, F&& callback) {
        out = &obj->AddComponent<T>();
        callback(*out);
        return *this;
    }
    template <class T>
    ObjGen& AddComp(Ref<T>& out) {
        out = &obj->AddComponent<T>();
        return *this;
    }
    template <class T, class F>
    requires std::invocable<F, T&> ObjGen& AddComp(Ref<T>& out, F&& callback) {
        out = &obj->AddComponent<T>();
        callback(*out);
        return *this;
    }

    // --- Layout hints (each call attaches one more hints component; the largest value wins)
    ObjGen& LayoutItem();
    ObjGen& ItemHeight(float height, float flexibleHeight = 0);
    ObjGen& ItemWidth(float width, float flexibleWidth = 0);
    ObjGen& ItemPreferredHeight(float height);
    ObjGen& ItemPreferredWidth(float width);
    ObjGen& ItemFlexHeight(float height);
    ObjGen& ItemFlexWidth(float width);
    ObjGen& ItemIgnoreLayout();
    LayoutElement& SetItemFlexWidth(float width);

    // The child alignment the object's anchors suggest (corners, edges, else middle center).
    TextAnchor SupposedAnchor() const;

    // "#RRGGBB" or "#RRGGBBAA"; anything else logs "Error parsing color '{0}'" and gives all zeros.
    static steplog::Color ParseColor(std::string_view hex);

    // --- Widget factories: each makes a builder for this same object
    TextGen MakeLabel(bool richText = true);
    TextGen MakeLabel(std::string_view styleDescr, bool richText = true);
    // (A string literal would otherwise pick the bool form.)
    TextGen MakeLabel(const char* styleDescr, bool richText = true);
    BoxedTextGen MakeBoxedText(std::string_view styleDescr);
    BoxedTextGen MakeBoxedText(const TextStyle& style);
    ImageGen MakeImage();
    ImageGen MakeImage(SpritePtr sprite);
    ImageGen MakeImage(SpritePtr sprite, std::string_view hexString);
    ImageGen MakeImage(std::string_view spritePath);
    ImageGen MakeImage(std::string_view spritePath, std::string_view hexString);
    ProceduralImageGen MakeRoundedRect(float fallOff = 1);
    ProceduralImageGen MakeRoundedRectR(float r, float fallOff = 1);
    ProceduralImageGen MakeRoundedRectFree(float tl = 1, float tr = 1, float bl = 1, float br = 1,
                                           float fallOff = 1);
    ButtonGen MakeButton();
    ButtonGen MakeInvisibleButton();
    RoundedButtonGen MakeRoundedButton(float r = 4);
    TextButtonGen MakeTextButton(std::string text, std::string_view styleDescr = "button");
    TextButtonGen MakeTextButton();
    InputFieldGen MakeInputField(std::string_view textStyleDescr, std::string_view placeholderStyleDescr,
                                 bool rounded = false);
    InputFieldGen MakeInputField(std::string_view textStyleDescr, bool rounded = false);
    InputFieldGen MakeInputField(const char* textStyleDescr, const char* placeholderStyleDescr,
                                 bool rounded = false);
    ToggleItemGen MakeToggleItem(std::string tagValue, ToggleGroup* toggleGroupC,
                                 ToggleSwitcherGroup* toggleSwitcherGroupC);
    ToggleSwitcherGroupGen MakeToggleSwitcherGroup(bool hasToggleGroup = true);
    HorizontalGroupGen MakeHorizontalGroup(bool childControlW = true, bool childControlH = true,
                                           bool childForceExpandW = true, bool childForceExpandH = true);
    VerticalGroupGen MakeVerticalGroup(bool childControlW = true, bool childControlH = true,
                                       bool childForceExpandW = true, bool childForceExpandH = true);
    AspectRatioFitterGen MakeAspectRatioFitter();
    ContentSizeFitterGen MakeContentSizeFitter();
    LevelRangeSelectorGen MakeLevelRangeSelector();
    PopupPanelGen MakePopupPanel(bool mayBeClosed = true);
    PopupPanelGen MakeDialogPanel(bool mayBeClosed = true, bool makeBackground = true);

private:
    static constexpr double NaN() { return std::numeric_limits<double>::quiet_NaN(); }
    Pos PosOrEmpty() const { return pos ? *pos : Pos(); }
    LayoutElement& NewHints();
};

}  // namespace steplog
