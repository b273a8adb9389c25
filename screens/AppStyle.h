#pragma once
// The app's visual constants: sizes in UI units and colours as HTML colour texts, the values the
// screens and dialogs are laid out with. Change them here, and keep the design notes true.

namespace steplog::AppStyle {

// --- Frame
inline constexpr float kMargin = 8;  // at the sides of every screen
inline constexpr float kGap = 8;     // between neighbouring controls
inline constexpr float kTouch = 44;  // smallest touch target
inline constexpr float kTopBarHeight = 52;
inline constexpr float kSideBarWidth = 288;
inline constexpr float kSideBarEntryHeight = 48;
inline constexpr float kPrimaryActionHeight = 48;
inline constexpr float kChartRowHeight = 72;
inline constexpr float kDialogRadius = 12;

// --- Colours
inline constexpr const char* kBackground = "#2B2F36";
inline constexpr const char* kTopBar = "#1F2329";
inline constexpr const char* kSideBar = "#262A31";
inline constexpr const char* kDim = "#000000D0";
inline constexpr const char* kSideBarDim = "#00000080";
inline constexpr const char* kTextOnDark = "#F2F2F2";
inline constexpr const char* kSecondaryOnDark = "#B0B0B0";
inline constexpr const char* kTextOnLight = "#323232";
inline constexpr const char* kDimmedOnLight = "#32323280";
inline constexpr const char* kSecondaryOnLight = "#5A5A5A";
inline constexpr const char* kSheet = "#FFFFFF";
inline constexpr const char* kSheetLine = "#E0E0E0";
inline constexpr const char* kPrimaryButton = "#C3E9FF";
inline constexpr const char* kQuietButton = "#EEEEEE";
inline constexpr const char* kErrorBanner = "#FFE3DC";
inline constexpr const char* kSelection = "#3A4250";

}  // namespace steplog::AppStyle
