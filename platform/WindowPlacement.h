#pragma once
// Inside the layer: placing top-level windows (dialogs, message boxes) on
// their owner and inside the usable screen.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The usable area (without panels) of the screen window is on.
QRect UsableScreenOf(const QWidget* window);
// What the window's frame adds to its client size; until the window system
// has framed the window, a caption and a thin border are assumed.
QSize FrameAllowance(const QWidget* window);
// The frame's share on each side, known or assumed as above.
QMargins FrameMargins(const QWidget* window);
bool FrameKnown(const QWidget* window);
// The rectangle of a top-level window's frame, the one it will get when it
// has none yet.
QRect FrameRectOf(const QWidget* window);
// Moves a top-level window so that its frame's top-left corner is at
// frameTopLeft, framed by the window system yet or not.
void MoveFrameTo(QWidget* window, const QPoint& frameTopLeft);
// Moves window so that its frame is centred on owner's window (the main
// window when owner is null or not shown) and lies inside the usable screen; clientSize,
// when given, is the size the window will have when it shows.
void CentreOnOwner(QWidget* window, const QWidget* owner, QSize clientSize = QSize());
// For dialogs the layer does not make itself (file dialog, colour chooser):
// centres window on owner as it first shows, at its final size.
void CentreWhenShown(QWidget* window, const QWidget* owner);
