/*
 * Keeps the six selection texts and the inclusive corners in agreement. RangeTextsOf fills the
 * texts from corners. ApplyRangeEdit reads them back and either adjusts the existing selection and
 * rewrites the one dependent number, or builds a new selection through Axis once both axes are
 * known. The outcome is only returned, for the caller to apply; sums run in 64 bits and are
 * clamped to int.
 */
#include "app/viewmodel/SelectRange.h"

#include <cstdio>
#include <cstdlib>

std::string& RangeTexts::Of(RangeField f) {
  switch (f) {
    case RangeField::Left: return left;
    case RangeField::Top: return top;
    case RangeField::Right: return right;
    case RangeField::Bottom: return bottom;
    case RangeField::Width: return width;
    default: return height;
  }
}

// The other Of only picks a member and writes nothing, so casting const away here modifies no
// object.
const std::string& RangeTexts::Of(RangeField f) const {
  return const_cast<RangeTexts*>(this)->Of(f);
}

namespace {

std::string Text(int64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", ClampToInt(v));
  return text;
}

// One axis of the new-selection rule: (low, high, size) texts to low and high,
// or false when fewer than two are filled in.
bool Axis(const std::string& lowText, const std::string& highText, const std::string& sizeText,
          int64_t* low, int64_t* high, int64_t* size) {
  const bool hasLow = !lowText.empty(), hasHigh = !highText.empty(), hasSize = !sizeText.empty();
  if (int(hasLow) + int(hasHigh) + int(hasSize) < 2) return false;
  *low = ReadRangeNumber(lowText);
  *high = ReadRangeNumber(highText);
  *size = ReadRangeNumber(sizeText);
  // At most one number is missing by now, so the two used here were filled in: low 10 and size 5
  // give high 14, and high 14 with size 5 gives low 10. With all three filled in, the ends win and
  // the size is recomputed from them.
  if (!hasHigh) *high = *size + *low - 1;
  if (!hasLow) *low = *high - *size + 1;
  *size = *high - *low + 1;
  return true;
}

}  // namespace

RangeTexts RangeTextsOf(const SelectionCorners& c) {
  RangeTexts t;
  t.left = Text(c.x0);
  t.top = Text(c.y0);
  t.right = Text(c.x1);
  t.bottom = Text(c.y1);
  t.width = Text(int64_t(c.x1) - c.x0 + 1);
  t.height = Text(int64_t(c.y1) - c.y0 + 1);
  return t;
}

int ReadRangeNumber(const std::string& text) {
  // atoi itself is undefined for numbers beyond the int range.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return ClampToInt(v);
}

RangeEditResult ApplyRangeEdit(RangeField field, const RangeTexts& texts, bool hasSelection,
                               const SelectionCorners& current) {
  RangeEditResult out;
  SelectionCorners c = current;
  switch (field) {
    case RangeField::Width:
    case RangeField::Height: {
      const bool horizontal = field == RangeField::Width;
      const int n = ReadRangeNumber(texts.Of(field));
      // An emptied edit also reads as 0, so the selection stays as it is while a number is being
      // retyped.
      if (n == 0) return out;
      if (hasSelection) {
        int& high = horizontal ? c.x1 : c.y1;
        // The low corner stays put: x0 = 10 and a width of 5 give x1 = 14.
        high = ClampToInt(int64_t(horizontal ? c.x0 : c.y0) + n - 1);
        out.writes.push_back({horizontal ? RangeField::Right : RangeField::Bottom, Text(high)});
        out.changed = true;
        out.corners = c;
        return out;
      }
      break;
    }
    default: {
      const bool horizontal = field == RangeField::Left || field == RangeField::Right;
      const int low = ReadRangeNumber(horizontal ? texts.left : texts.top);
      const int high = ReadRangeNumber(horizontal ? texts.right : texts.bottom);
      // Reversed ends change nothing, as when 120 is being typed and the right edge still reads 1.
      if (high < low) return out;
      if (hasSelection) {
        (horizontal ? c.x0 : c.y0) = low;
        (horizontal ? c.x1 : c.y1) = high;
        out.writes.push_back(
            {horizontal ? RangeField::Width : RangeField::Height, Text(int64_t(high) - low + 1)});
        out.changed = true;
        out.corners = c;
        return out;
      }
      break;
    }
  }
  // No selection yet: made once enough of the six numbers are filled in.
  int64_t left, right, width, top, bottom, height;
  if (!Axis(texts.left, texts.right, texts.width, &left, &right, &width)) return out;
  if (!Axis(texts.top, texts.bottom, texts.height, &top, &bottom, &height)) return out;
  out.changed = out.creates = true;
  out.corners = SelectionCorners{ClampToInt(left), ClampToInt(top), ClampToInt(right),
                                 ClampToInt(bottom)};
  const std::pair<RangeField, int64_t> order[] = {
      {RangeField::Left, left},   {RangeField::Top, top},       {RangeField::Right, right},
      {RangeField::Bottom, bottom}, {RangeField::Width, width}, {RangeField::Height, height}};
  // Only blank edits are filled, so numbers already typed are not overwritten.
  for (const auto& [f, v] : order)
    if (texts.Of(f).empty()) out.writes.push_back({f, Text(v)});
  return out;
}
