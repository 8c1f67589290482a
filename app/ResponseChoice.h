#pragma once
// The last response-curve choice, shared by the documents and the curve dialog.
struct ResponseCurveChoice {
  bool useCustomCurve = false;
  float gamma = 2.2f;
  bool applyToAll = false;
};
extern ResponseCurveChoice g_responseCurveChoice;
