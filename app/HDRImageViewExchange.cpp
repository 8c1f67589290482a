// The image view's exchanges with other programs through 8-bit bitmaps: Copy
// puts the selected part of the displayed picture on the clipboard, Paste
// replaces the image with the clipboard's bitmap, and Edit in Image Editor
// sends the displayed picture to the desktop's bitmap editor and takes back
// the pixels the user changed, keeping the floating-point values elsewhere.
#include <cstring>
#include <string>
#include <vector>

#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/viewmodel/ImageExchange.h"
#include "image/PrivateFolder.h"
#include "platform/Clipboard.h"
#include "platform/DefaultProgram.h"

namespace {
constexpr float kExchangeGamma = 2.2f;
}  // namespace

void CHDRImageView::OnEditCopy() {
  imageview::WaitCursorScope cursor(true);
  const ByteImage* display = CurrentDisplayImage();
  const ViewRect r = CopyRectangle(m_selection.corners, display->width, display->height);
  const std::vector<unsigned char> bitmap = PackedBitmapOfRect(*display, r);
  if (bitmap.empty()) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bitmap.size());
  if (!block) return;  // the clipboard stays as it was
  std::memcpy(GlobalLock(block), bitmap.data(), bitmap.size());
  GlobalUnlock(block);
  if (!OpenClipboard()) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
  CloseClipboard();
}

void CHDRImageView::OnEditPaste() {
  OnSelectNone();
  FloatImage pasted;
  bool got = false;
  const char* refusal = nullptr;
  if (OpenClipboard()) {
    if (HGLOBAL block = GetClipboardData(CF_DIB)) {
      const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
      const uint64_t length = GlobalSize(block);
      switch (CheckPastedBitmap(bytes, length)) {
        case PastedBitmap::Usable:
          got = pasted.FromDIB(bytes, length, kExchangeGamma) != 0;
          if (!got) refusal = kPasteDamagedMessage;
          break;
        case PastedBitmap::Damaged: refusal = kPasteDamagedMessage; break;
        case PastedBitmap::UnsupportedDepth: refusal = kPasteDepthMessage; break;
      }
      GlobalUnlock(block);
    }
    CloseClipboard();
  }
  if (refusal) {
    MessageBox(refusal, nullptr, MB_OK);
    return;
  }
  // Without a bitmap the image stays, but the command still marks and repaints.
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [&](FloatImage& image) {
    if (got) image.Swap(pasted);
  });
}

void CHDRImageView::OnEditInImageEditor() {
  const ByteImage* display = CurrentDisplayImage();
  if (display->IsEmpty()) return;  // no picture to edit
  // Not the current folder, which may be unwritable or shared with others.
  // Folders of editors that died during an exchange go first.
  PrivateFolder::RemoveStale("lumivex-edit");
  PrivateFolder folder("lumivex-edit");
  if (!folder.Ok()) {
    MessageBox(kEditFolderMessage, nullptr, MB_OK);
    return;
  }
  const std::string edited = folder.File("LumivexTEMP.bmp");
  const std::string reference = folder.File("LumivexTEMP2.bmp");
  for (const std::string* path : {&edited, &reference})
    if (!display->WriteBMP(path->c_str())) {
      MessageBox((kEditWriteMessage + *path).c_str(), nullptr, MB_OK);
      return;
    }
  const DefaultProgramStart start = OpenWithDefaultProgram(edited);
  if (!start.ok)
    MessageBox(("启动编辑器 " + start.problem + " 错误- 您可以手工编辑" + edited).c_str(), nullptr, MB_OK);
  MessageBox("编辑完成时，点击OK", nullptr, MB_OK);
  FloatImage editedImage, referenceImage;
  if (!editedImage.ReadBMP(edited.c_str(), kExchangeGamma) ||
      !referenceImage.ReadBMP(reference.c_str(), kExchangeGamma)) {
    MessageBox((kEditUnreadableMessage + edited).c_str(), nullptr, MB_OK);
    return;
  }
  if (editedImage.width != Image().width || editedImage.height != Image().height ||
      referenceImage.width != Image().width || referenceImage.height != Image().height) {
    MessageBox((kEditSizeMessage + edited).c_str(), nullptr, MB_OK);
    return;
  }
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [&](FloatImage& image) {
    MergeEditedPixels(&image, editedImage, referenceImage, m_exposureMultiplier);
  });
}
