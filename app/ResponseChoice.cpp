#include "ResponseChoice.h"

ResponseCurveChoice g_responseCurveChoice;
