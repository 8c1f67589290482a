#pragma once
// The image view's key table: which action a key press with the modifiers
// held at that moment asks for. Key codes are those of platform/KeyInput.h.

enum class ViewKeyAction {
  Ignore,          // not a key of the view
  SystemKey,       // Alt alone: the platform's default system-key processing
  CentreScroll,    // centre the image by scrolling the window contents
  FitWindow,       // fit the frame to the image, then invalidate
  NextWindow,      // activate the next document window
  PreviousWindow,  // activate the previous one
  Scroll,          // move the origin by (dx, dy) × client size / divisor
  DeletePoint,     // the point editor's Delete, when it shows its points
  ChannelXor,      // ChannelMask xor mask
  ChannelSet,      // ChannelMask = mask
  Command,         // run command (then fit the window when fitAfter)
  ZoomInCentre,    // zoom in about the image centre (then fit when fitAfter)
  ZoomOutCentre,
};

struct ViewKeyDecision {
  ViewKeyAction action = ViewKeyAction::Ignore;
  unsigned command = 0;
  int mask = 0;
  int dx = 0, dy = 0;  // -1, 0 or 1
  int divisor = 0;     // 8, or 2 with Ctrl
  bool fitAfter = false;
};

ViewKeyDecision DecideViewKey(unsigned code, bool shift, bool ctrl, bool alt);

// Command ids of the view and of the image commands its keys run.
namespace ViewCommand {
constexpr unsigned ZoomIn = 32781;
constexpr unsigned ZoomOut = 32783;
constexpr unsigned StopUp = 32784;
constexpr unsigned StopDown = 32785;
constexpr unsigned ResetExposure = 32786;
constexpr unsigned CustomExposure = 32787;
constexpr unsigned FilterIdentity = 32788;
constexpr unsigned InfoWindow = 32798;
constexpr unsigned Gamma22 = 32809;
constexpr unsigned Gamma175 = 32810;
constexpr unsigned CustomGamma = 32811;
constexpr unsigned Centre = 32815;
constexpr unsigned FitWindow = 32816;
constexpr unsigned Gamma10 = 32818;
constexpr unsigned NegativeOffsetGrey = 32822;
constexpr unsigned NegativeAbsolute = 32823;
constexpr unsigned NegativeComplementary = 32832;
constexpr unsigned NegativeColour = 32833;
constexpr unsigned ChannelRed = 32884;
constexpr unsigned ChannelGreen = 32885;
constexpr unsigned ChannelBlue = 32886;
constexpr unsigned ChannelAll = 32887;
constexpr unsigned TenthStopUp = 32904;
constexpr unsigned TenthStopDown = 32905;
constexpr unsigned FlipHorizontal = 32774;
constexpr unsigned FlipVertical = 32775;
constexpr unsigned ImageRotate90 = 32776;
constexpr unsigned ImageRotate270 = 32778;
constexpr unsigned SwapByteOrder = 32899;
}  // namespace ViewCommand
