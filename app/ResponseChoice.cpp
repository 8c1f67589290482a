/*
 * Defines the shared choice, starting as gamma 2.2 without a custom file.
 */
#include "app/ResponseChoice.h"

ResponseCurveChoice g_responseCurveChoice;
