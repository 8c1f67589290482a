#pragma once
// TEMPORARY: stands in for the image-command sequence until it lands from its branch.
#include <functional>

#include "app/HDRDoc.h"
#include "app/HDRImageView.h"

inline void RunImageCommandStub(CHDRImageView* view, bool wait, const std::function<bool(FloatImage&)>& op) {
  (void)wait;
  CHDRDoc* doc = view->GetDocument();
  if (!doc || !doc->m_image) return;
  if (op(*doc->m_image)) doc->SetModifiedFlag(TRUE);
  view->OnUpdate(nullptr, 0, nullptr);
  view->UpdateWindow();
  doc->UpdateAllViews(view);
}
