/*
 * Fills combo boxes with the open documents and reads the choice back. The document pointer
 * travels as item data, so it can be used only while that document stays open.
 */
#include "app/DocumentList.h"

#include "app/HDRApp.h"
#include "app/HDRDoc.h"

bool FillDocumentList(CComboBox& list, const CHDRDoc* select) {
  bool selected = false;
  for (CDocument* d : theApp.m_pDocTemplate->Documents()) {
    auto* doc = static_cast<CHDRDoc*>(d);
    // AddString returns the place the item took, which in a sorted list need not be the last.
    const int index = list.AddString(doc->GetTitle().c_str());
    list.SetItemData(index, uintptr_t(doc));
    if (doc == select) {
      list.SetCurSel(index);
      selected = true;
    }
  }
  return selected;
}

CHDRDoc* SelectedDocument(const CComboBox& list) {
  const int index = list.GetCurSel();
  return index < 0 ? nullptr : reinterpret_cast<CHDRDoc*>(list.GetItemData(index));
}

void MarkTargetChanged(CHDRDoc* target) {
  target->SetModifiedFlag(TRUE);
  target->UpdateAllViews(nullptr);
}
