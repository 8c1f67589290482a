#pragma once
// The selection-range window's arithmetic: the six numbers shown for a
// selection, and what a change typed into one of them does.
#include <string>
#include <utility>
#include <vector>

#include "app/viewmodel/Selection.h"

enum class RangeField { Left, Top, Right, Bottom, Width, Height };

struct RangeTexts {
  std::string left, top, right, bottom, width, height;
  std::string& Of(RangeField f);
  const std::string& Of(RangeField f) const;
};

// The texts shown for a selection.
RangeTexts RangeTextsOf(const SelectionCorners& c);

// An edit's number as the C library's atoi reads it (empty or no number: 0),
// saturated to the int range.
int ReadRangeNumber(const std::string& text);

struct RangeEditResult {
  bool changed = false;           // the view's selection changes
  bool creates = false;           // it had none: a new selection is made
  SelectionCorners corners;       // the new corners when changed
  // Edits the window writes back, in order.
  std::vector<std::pair<RangeField, std::string>> writes;
};

// A change typed into field, with all six texts as they now read, for a view
// that has (hasSelection) the corners current or has no selection.
RangeEditResult ApplyRangeEdit(RangeField field, const RangeTexts& texts, bool hasSelection,
                               const SelectionCorners& current);
