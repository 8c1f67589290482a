// The image view's display family: exposure, display gamma, negative modes
// and the channel mask.
#include "app/ExposureDlg.h"
#include "app/GammaDlg.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/Resource.h"
#include "app/viewmodel/DisplaySettings.h"
#include "app/viewmodel/ExposureMath.h"
#include "platform/ModalSeam.h"

using imageview::TickMenuItem;

namespace {

// Negative-colour popup items by mode; the flashing mode (4) has no handler.
const UINT kNegativeModeItems[5] = {ID_NEGATIVE_ABSOLUTE, ID_NEGATIVE_COLOUR, ID_NEGATIVE_OFFSET_GREY,
                                    ID_NEGATIVE_COMPLEMENTARY, ID_NEGATIVE_FLASH};
// Indexed by bit number in the channel mask: entry i belongs to mask value 1 << i, so blue, entry
// 2, is mask 4.
constexpr UINT kChannelItems[3] = {ID_CHANNEL_RED, ID_CHANNEL_GREEN, ID_CHANNEL_BLUE};

}  // namespace

// The float image is left alone. OnUpdate marks the display image stale, and the paint that
// UpdateWindow forces rebuilds it with the new multiplier, so the multiplier has to be stored
// first.
void CHDRImageView::ChangeExposure(float multiplier) {
  m_exposureMultiplier = multiplier;
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

void CHDRImageView::OnResetExposure() { ChangeExposure(1.0f); }
void CHDRImageView::OnStopUp() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kStopFactor)); }
void CHDRImageView::OnStopDown() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, 0.5)); }
void CHDRImageView::OnTenthStopUp() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kTenthStopUp)); }
void CHDRImageView::OnTenthStopDown() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kTenthStopDown)); }

void CHDRImageView::OnCustomExposure() {
  CExposureDlg dialog(this, nullptr);
  dialog.DoModal();
}

void CHDRImageView::SetDisplayGamma(float gamma) {
  m_displayGamma = gamma;
  RefreshDisplay(TRUE);
}

void CHDRImageView::OnGamma22() { SetDisplayGamma(2.2f); }
void CHDRImageView::OnGamma175() { SetDisplayGamma(1.75f); }
void CHDRImageView::OnGamma10() { SetDisplayGamma(1.0f); }

void CHDRImageView::OnCustomGamma() {
  CGammaDlg dialog(this, "伽玛", nullptr);
  dialog.DoModal();
}

// Reads m_negativeMode, so a new mode must be stored before the call. Activation runs it too,
// because each view keeps its own mode.
void CHDRImageView::TickNegativeMode() {
  for (int mode = 0; mode < 5; ++mode) TickMenuItem(kNegativeModeItems[mode], mode == m_negativeMode);
}

void CHDRImageView::SetNegativeMode(int mode) {
  m_negativeMode = mode;
  TickNegativeMode();
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

void CHDRImageView::OnNegativeAbsolute() { SetNegativeMode(Absolute); }
void CHDRImageView::OnNegativeOffsetGrey() { SetNegativeMode(OffsetGrey); }
void CHDRImageView::OnNegativeComplementary() { SetNegativeMode(Negative); }

void CHDRImageView::OnNegativeColour() {
  CColorDialog chooser(m_negativeColour, CC_FULLOPEN | CC_ANYCOLOR, this);
  chooser.SetCustomColours(NegativeCustomColours);
  // Cancelling leaves both the colour and the current mode as they were.
  if (chooser.DoModal() != IDOK) return;
  // Stored before the mode changes, since SetNegativeMode repaints at once and the rebuild reads
  // this colour.
  m_negativeColour = chooser.GetColor();
  SetNegativeMode(Colour);
}

// Ticks follow the bits: mask 5 ticks red and blue and clears green. The mask is shared, but only
// this view is marked stale here; another view picks it up at its next rebuild.
void CHDRImageView::SetChannelMask(int mask) {
  for (int i = 0; i < 3; ++i) TickMenuItem(kChannelItems[i], (mask >> i) & 1);
  ChannelMask = mask;
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

// Exclusive-or toggles one channel and keeps the others: from 7, red gives 6 (green and blue), and
// a second press gives 7 again.
void CHDRImageView::OnChannelRed() { SetChannelMask(ChannelMask ^ 1); }
void CHDRImageView::OnChannelGreen() { SetChannelMask(ChannelMask ^ 2); }
void CHDRImageView::OnChannelBlue() { SetChannelMask(ChannelMask ^ 4); }
void CHDRImageView::OnChannelAll() { SetChannelMask(7); }
