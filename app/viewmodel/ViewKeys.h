#pragma once
// The image view's key table: which action a key press with the modifiers
// held at that moment asks for. Key codes are those of platform/KeyInput.h;
// command ids those of app/Resource.h.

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
