// The image view's Effects, Pixel and Info menus: per-pixel operations of
// ops/Pixel and ops/Effects, white balance and the readouts of
// ops/ChannelMeans, each run through the image command sequence.
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/NumberDlgs.h"
#include "app/viewmodel/DisplaySettings.h"
#include "ops/ChannelMeans.h"
#include "ops/Effects.h"
#include "ops/Pixel.h"
#include "platform/ModalSeam.h"

using imageview::Asking;

void CHDRImageView::OnVignette() {
  // The suggested radii depend on the image size, so they are worked out before the prompt is
  // built.
  const VignetteRadii radii = DefaultVignetteRadii(Image().width, Image().height);
  CGetTwoNumbersDlg prompt("晕影", "", "内半径", "外半径", radii.inner, radii.outer);
  RunImageCommand(WaitCursor::Yes, Modified::UnlessEmpty, Asking(prompt), [&](FloatImage& image) {
    if (!image.IsEmpty()) image.Vignette(float(prompt.m_value1), float(prompt.m_value2));
  });
}

void CHDRImageView::OnRandom() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [](FloatImage& image) {
    RandomPixels(image, ProcessRandomEffectGenerator());
  });
}

void CHDRImageView::OnSepia() {
  // CC_RGBINIT makes the chooser open on m_negativeColour; without that flag the initial colour
  // would be ignored.
  CColorDialog chooser(m_negativeColour, CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR, this);
  chooser.SetCustomColours(SepiaCustomColours);
  // An empty image ends the command as a cancelled chooser does.
  const auto prompt = [&] { return chooser.DoModal() == IDOK && !Image().IsEmpty(); };
  RunImageCommand(WaitCursor::Yes, Modified::Always, prompt, [&](FloatImage& image) {
    // A COLORREF holds red in its lowest byte, then green, then blue, each 0 to 255: 0x00102030
    // gives red 48, green 32 and blue 16.
    const COLORREF c = chooser.GetColor();
    SepiaTintFromColour(image, GetRValue(c), GetGValue(c), GetBValue(c));
  });
}

void CHDRImageView::OnQuantize() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [](FloatImage& image) { Quantize(image); });
}

void CHDRImageView::OnSignedQuantize() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr,
                  [](FloatImage& image) { SignedQuantize(image); });
}

// Marks the document modified even when the image is empty, unlike the two quantize commands
// above.
void CHDRImageView::OnDXC9000Curve() {
  RunImageCommand(WaitCursor::Yes, Modified::Always, nullptr, [](FloatImage& image) { Dxc9000Curve(image); });
}

void CHDRImageView::OnScalePixels() {
  // The suggested factors of 1 leave the pixel values as they are, yet OK still marks the document
  // modified.
  CGetThreeNumbersDlg prompt("以规模像素", "红", 1.0f, "绿", 1.0f, "蓝", 1.0f);
  RunImageCommand(WaitCursor::No, Modified::Always, Asking(prompt), [&](FloatImage& image) {
    if (!image.IsEmpty()) image.ScaleChannels(prompt.m_value1, prompt.m_value2, prompt.m_value3);
  });
}

void CHDRImageView::OnClearPixels() {
  CGetThreeNumbersDlg prompt("以清晰的像素", "红", 0.0f, "绿", 0.0f, "蓝", 0.0f);
  RunImageCommand(WaitCursor::No, Modified::Always, Asking(prompt), [&](FloatImage& image) {
    ClearPixels(image, prompt.m_value1, prompt.m_value2, prompt.m_value3);
  });
}

void CHDRImageView::OnExtendToExposure() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [this](FloatImage& image) {
    // The multiplier must be read here before OnResetExposure replaces it; the other order would
    // work with the reset exposure.
    ExtendToExposure(image, m_exposureMultiplier);
    // The picture on screen stays as it was.
    OnResetExposure();
  });
}

// Unlike OnExtendToExposure, this leaves the exposure setting alone.
void CHDRImageView::OnClampToExposure() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr,
                  [this](FloatImage& image) { ClampAtExposure(image, m_exposureMultiplier); });
}

void CHDRImageView::OnThreshold() {
  CGetNumberDlg prompt("阈值", "像素值", 1.0f);
  RunImageCommand(WaitCursor::No, Modified::Always, Asking(prompt),
                  [&](FloatImage& image) { Threshold(image, prompt.m_floatValue); });
}

// The prompt step fills r, g and b, and the image step reads them through the same references.
// This relies on RunImageCommand running the prompt first and stopping when it returns false, so
// both refusals leave the pixels alone.
void CHDRImageView::OnWhiteBalance() {
  float r = 1, g = 1, b = 1;
  // The factors come first: without them the command only says why.
  const auto prompt = [&] {
    if (!HasSelection()) {
      MessageBox(kWhiteBalanceNoSelectionText, kWhiteBalanceNoSelectionCaption, MB_ICONINFORMATION);
      return false;
    }
    // The means come from the selected part, but the factors are applied to the whole image below.
    // When no factors can be had, the user gets a message and the command ends.
    if (!WhiteBalanceFactors(MeansOfSelection(Image(), m_selection.corners), &r, &g, &b)) {
      MessageBox(kWhiteBalanceZeroChannelText, nullptr, MB_OK);
      return false;
    }
    return true;
  };
  RunImageCommand(WaitCursor::No, Modified::Always, prompt,
                  [&](FloatImage& image) { image.ScaleChannels(r, g, b); });
}

// Runs outside the image command sequence because it just reads pixels, so the document is not
// marked modified. Without a selection a null pointer is passed in place of the corners.
void CHDRImageView::OnSum() {
  const Readout readout = SumReadout(Image(), HasSelection() ? &m_selection.corners : nullptr);
  MessageBox(readout.text.c_str(), readout.caption.c_str(), MB_ICONINFORMATION);
}

// Works as OnSum does, with the averages in place of the sums.
void CHDRImageView::OnAverage() {
  const Readout readout = AverageReadout(Image(), HasSelection() ? &m_selection.corners : nullptr);
  MessageBox(readout.text.c_str(), readout.caption.c_str(), MB_ICONINFORMATION);
}
