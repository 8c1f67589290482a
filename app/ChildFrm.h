#pragma once
#include "platform/Frame.h"

// The frame of each document window; nothing beyond the platform's.
class CChildFrame : public CMDIChildWnd {};
