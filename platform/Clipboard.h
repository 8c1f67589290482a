#pragma once
// The clipboard, holding packed 24-bit bitmaps (CF_DIB) in movable memory
// blocks, on Qt's clipboard image: rows bottom-up and BGR in the bitmap,
// top-down and RGB in Qt's image.
#include <cstddef>

#include "platform/Types.h"

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_MOVEABLE = 0x2;
constexpr UINT GMEM_ZEROINIT = 0x40;
constexpr UINT CF_DIB = 8;

// A memory block of bytes (zero-filled); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Returns null on success, as the window system does.
HGLOBAL GlobalFree(HGLOBAL block);

// Between CWnd::OpenClipboard and CloseClipboard (one owner at a time):
BOOL EmptyClipboard();
// Puts a packed bitmap on the clipboard and takes the block over (it is freed
// when the clipboard is emptied or given another). A block whose header and
// length disagree is refused (null) and stays the caller's.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The clipboard's image as a packed bitmap, or null; the block stays the
// clipboard's and lives until CloseClipboard.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();
