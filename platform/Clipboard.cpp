/*
 * Keeps movable memory blocks and exchanges packed bitmaps with Qt's clipboard image. On the way
 * in, a block's bytes become top-down RGB rows and then a QImage; reading runs the same path
 * backwards. Emptying, putting and getting work only between CWnd::OpenClipboard and
 * CloseClipboard, which the file-level state tracks along with the blocks the clipboard owns.
 */
#include "platform/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <new>
#include <vector>

#include "platform/PackedBitmap.h"
#include "platform/Wnd.h"

struct GlobalBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

namespace {
const CWnd* g_owner = nullptr;
bool g_open = false;
// What GetClipboardData handed out, freed when the clipboard closes.
std::vector<HGLOBAL> g_handedOut;
// The block last put, the clipboard's until it is emptied or replaced.
HGLOBAL g_put = nullptr;

// GlobalFree returns null, so one assignment frees the block and clears the pointer; with nothing
// put, it does nothing.
void ReleasePut() { g_put = GlobalFree(g_put); }

QClipboard* Board() { return qApp ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (!block) return nullptr;
  // Filling the vector may throw; the block is then freed and the caller sees null, the same
  // failure as above.
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete block;
    return nullptr;
  }
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  // TRUE means locks remain: after two locks the first unlock returns TRUE and the second FALSE.
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

BOOL CWnd::OpenClipboard() {
  if (g_open) return FALSE;
  g_open = true;
  g_owner = this;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open || !Board()) return FALSE;
  ReleasePut();
  Board()->clear();
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
  if (!g_open || format != CF_DIB || !block || !Board()) return nullptr;
  packed::RgbRows rows;
  if (!packed::ToRgbRows(block->bytes.data(), block->bytes.size(), &rows)) return nullptr;
  QImage image(rows.width, rows.height, QImage::Format_RGB888);
  // Rows are copied singly because QImage pads each line to 4 bytes: 5 pixels take 15 bytes here
  // but 16 there.
  for (int y = 0; y < rows.height; ++y)
    std::copy_n(rows.bytes.data() + size_t(y) * size_t(rows.width) * 3, size_t(rows.width) * 3,
                image.scanLine(y));
  Board()->setImage(image);
  // The old block goes only once the new image is set; the refusals above leave it in place.
  ReleasePut();
  g_put = block;
  return block;
}

HGLOBAL GetClipboardData(UINT format) {
  if (!g_open || format != CF_DIB || !Board()) return nullptr;
  const QImage image = Board()->image().convertToFormat(QImage::Format_RGB888);
  if (image.isNull()) return nullptr;
  packed::RgbRows rows;
  rows.width = image.width();
  rows.height = image.height();
  rows.bytes.resize(size_t(rows.width) * size_t(rows.height) * 3);
  for (int y = 0; y < rows.height; ++y)
    std::copy_n(image.constScanLine(y), size_t(rows.width) * 3,
                rows.bytes.data() + size_t(y) * size_t(rows.width) * 3);
  std::vector<unsigned char> bitmap = packed::FromRgbRows(rows);
  if (bitmap.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  if (!block) return nullptr;
  block->bytes = std::move(bitmap);
  g_handedOut.push_back(block);
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  return format == CF_DIB && Board() && !Board()->image().isNull() ? TRUE : FALSE;
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  // Pointers locked from these blocks end here too.
  for (HGLOBAL block : g_handedOut) GlobalFree(block);
  g_handedOut.clear();
  g_open = false;
  g_owner = nullptr;
  return TRUE;
}
